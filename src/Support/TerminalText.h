#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

// A tool's output as a terminal shows it, line by line. git redraws its progress in place: a
// carriage return, then a terminal's clear-line code (or, on a "dumb" terminal, a run of spaces)
// and the next text. A line that holds a carriage return or an escape code reads as its last
// write that shows anything, without escape codes or other control characters and without the
// spaces that end it; a CR LF line end keeps its line. A remote's line that ends with the spaces
// git pads it with when its output is no terminal ("remote: ...", then eight spaces) loses the
// spaces at its end. Other lines are left as they are.
QString terminalText(QStringView output);
