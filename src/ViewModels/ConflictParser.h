#pragma once

#include "ViewModels/ConflictHunk.h"
#include "ViewModels/LineSelection.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Cuts a conflicted file's text into clean runs and conflict blocks, and builds the merged text
// back from them and the user's choices. Pure: safe on any thread, never fails.
//
// Markers count only at the start of a line ("<<<<<<<", then "|||||||", "=======", ">>>>>>>"
// inside a block); whatever follows them on the line (a branch name, a CR) is dropped with them.
// Lines are split at LF only, so the lines of a CR LF text keep their CR.
class ConflictParser
{
public:
    static QList<ConflictHunk> parse(const QString &text);
    // A conflict without a decision keeps its ours lines; ours lines always come before theirs.
    // Decisions for clean hunks or for ids no hunk has change nothing.
    static QString compose(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions);
    // The same text, written over `text` and reusing its buffer: for views that recompose on every
    // change, where a fresh multi-megabyte allocation each time costs more than the composing.
    static void composeInto(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions, QString &text);
};
