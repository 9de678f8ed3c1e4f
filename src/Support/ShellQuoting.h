#pragma once

#include <QtCore/QString>

// A text as one word for a POSIX shell: unchanged when every character is one the shell never
// treats specially, else in single quotes with each apostrophe written as '\''.
QString shellQuoted(const QString &text);
