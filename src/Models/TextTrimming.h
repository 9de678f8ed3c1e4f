#pragma once

#include <QtCore/QString>

// Removes Unicode space separators (U+0020, U+00A0, U+3000, ...) and tabs from both ends. Line
// breaks stay: a value that ends in one is the user's to keep.
QString trimSpacesAndTabs(const QString &text);
