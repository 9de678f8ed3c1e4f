#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

// A tool's output as a terminal shows it, line by line. git redraws its progress in place: a
// carriage return, then a terminal's clear-line code (or, on a "dumb" terminal, a run of spaces)
// and the next text. A line that holds a carriage return or an escape code reads as its last
// write that shows anything, without escape codes or other control characters and without the
// spaces that end it; a CR LF line end keeps its line. Lines with neither are left as they are.
QString terminalText(QStringView output);
