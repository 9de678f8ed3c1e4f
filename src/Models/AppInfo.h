#pragma once

#include <QtCore/QString>

#include <optional>

// What the program says of itself in its About window. Each text may be missing; the readers
// give the fallbacks.
struct AppInfo
{
    std::optional<QString> displayName;
    std::optional<QString> bundleName;
    std::optional<QString> version;
    std::optional<QString> build;
    std::optional<QString> copyright;

    // The display name whenever there is one, even an empty one; else the bundle name; else "Tovik".
    QString appName() const;
    // Empty when missing.
    QString appVersion() const { return version.value_or(QString()); }
    QString appBuild() const { return build.value_or(QString()); }
    QString appCopyright() const { return copyright.value_or(QString()); }

    friend bool operator==(const AppInfo &, const AppInfo &) = default;
};
