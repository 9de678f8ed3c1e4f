#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

// A file name or path as a list row or header shows it: always one line, every character visible.
// A name without control characters is shown as it is. In one with them, each is written the way
// git quotes it (\n, \t, ... and \ooo for the others, a line or paragraph separator as the octal of
// its UTF-8 bytes) and a backslash is doubled, without git's surrounding quotes. Only for showing:
// the real path is what reaches git and the file system.
QString shownPath(QStringView path);
