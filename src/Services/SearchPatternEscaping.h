#pragma once

#include <QtCore/QString>

// The query as a basic regular expression that matches its own characters: a backslash goes in
// front of each of \ . [ ] * ^ $. Every other character is kept; "+", "?", "(", ")", "{", "}" and
// "|" are already literal in a basic expression. Used for git's "--grep=" and "--author=".
QString escapeSearchPattern(const QString &text);
