#pragma once

#include "Models/ThemeJSON.h"

// A JSON theme in memory: the file's contents and whether it came with Tovik (every built-in
// source and the compiled-in fallback) or from the user's themes folder.
struct Theme
{
    QString id;
    QString name;
    qint64 version = 0;
    ThemeColors colors;
    std::optional<ThemeFonts> fonts;
    bool isBuiltIn = false;

    Theme() = default;
    Theme(const ThemeJSON &json, bool isBuiltIn);

    // A built-in theme and a user theme with the same contents differ.
    friend bool operator==(const Theme &, const Theme &) = default;
};
