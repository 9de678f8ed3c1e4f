#pragma once

#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"

#include <QtCore/QTemporaryDir>

#include <memory>

// A theme engine for tests of anything that paints: its own empty preferences file and themes
// folder in a temporary directory, and the built-in themes Tovik ships.
class TestThemeEngine
{
public:
    TestThemeEngine();
    ~TestThemeEngine();

    ThemeEngine &engine() { return *m_engine; }
    ThemeEngine *operator->() { return m_engine.get(); }
    Preferences &preferences() { return *m_preferences; }
    QString themesFolder() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ThemeEngine> m_engine;
};
