#pragma once

#include "Models/ThemeColors.h"
#include "Models/ThemeFonts.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// A theme file as read: one JSON object with "id", "name", "version" (an integer), "colors" and
// optionally "fonts". Keys are matched exactly; unknown keys are ignored at every level.
struct ThemeJSON
{
    QString id;
    QString name;
    qint64 version = 0;
    ThemeColors colors;
    // Absent or null in the file: views use ThemeFonts::defaults().
    std::optional<ThemeFonts> fonts;

    friend bool operator==(const ThemeJSON &, const ThemeJSON &) = default;

    // The whole file or nothing: throws ThemeDecodeError at the first fault.
    static ThemeJSON fromJson(const QByteArray &bytes);
};
