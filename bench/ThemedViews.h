#pragma once

#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

// The theme that views paint with, from settings in a folder of their own, made once per program.
struct ThemedViewsEngine
{
    ThemedViewsEngine() : preferences(dir.filePath(u"Tovik.ini"_s)), engine(preferences, dir.filePath(u"Themes"_s)) {}
    QTemporaryDir dir;
    Preferences preferences;
    ThemeEngine engine;
};

inline ThemedViewsEngine &engine()
{
    static ThemedViewsEngine shared;
    return shared;
}

// Runs what the views posted (layouts, repaints), as the event loop would between two inputs.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
