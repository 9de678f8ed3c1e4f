#pragma once

#include <QtCore/QString>

#include <exception>

// Text made safe for a log line: every absolute path with at least two slashes becomes "<path>".
QString redactPaths(const QString &text);

// The text with the user-info of every URL removed: "https://user:token@host/r" becomes
// "https://host/r", so a token never reaches a log.
QString removeUserInfo(const QString &text);

// An error's description made safe for a log line: "file://" removed, user-info removed from
// URLs (so a token in a remote URL never reaches a log), the home directory shown as "~" and
// every other path redacted.
QString logSafeDescription(const QString &description, const QString &homeDirectory);
QString logSafeDescription(const QString &description);
QString logSafeDescription(const std::exception &error);
