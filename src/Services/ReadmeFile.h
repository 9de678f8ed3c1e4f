#pragma once

#include <QtCore/QString>

#include <optional>

// The README a repository preview shows: the first of the usual names that reads as UTF-8.
// Blocking file reads: call it off the GUI thread.
std::optional<QString> readReadme(const QString &folder);

struct TruncatedText
{
    QString text;
    bool truncated = false;

    friend bool operator==(const TruncatedText &, const TruncatedText &) = default;
};

// The first `maxLines` lines when the text splits at "\n" into more pieces than that (a final line
// feed makes one more, empty piece); the cut text has no final line feed.
TruncatedText truncatedToLines(const QString &text, qsizetype maxLines);
