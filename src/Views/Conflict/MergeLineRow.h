#pragma once

#include "Models/SourceLanguage.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

// What one line of a merge editor panel shows: an optional include checkbox, the line number and
// the coloured text. A value: the panels build one for each row they paint, and the row keeps no
// state of its own (a click on the checkbox asks the editor's model to flip the flag).
struct MergeLineRow
{
    qint64 lineNumber = 0;
    // Without its line terminator.
    QString text;
    SourceLanguage language = SourceLanguage::unknown;
    // The line's include flag; none for a line that cannot be chosen (it shows no checkbox).
    std::optional<bool> isOn;
    // A ticked checkbox and the focus background.
    QColor accentTint;
    bool isFocused = false;
    // The row's accessibility identifier; the checkbox's adds ".checkbox". None: neither has one.
    std::optional<QString> identifier;

    friend bool operator==(const MergeLineRow &, const MergeLineRow &) = default;
};
