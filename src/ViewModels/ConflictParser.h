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

    // One line of the composed text, where the hunks hold it: the hunk's position in the list, the
    // line's position in its section, and whether that section is theirs (a clean run counts as
    // ours).
    struct ComposedLine
    {
        qsizetype hunk = 0;
        qsizetype position = 0;
        bool theirs = false;
        const QString &text;
    };
    // Visits the lines of the composed text in order, without building it.
    template <class Visit>
    static void forEachComposedLine(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions,
                                    Visit &&visit);
};

template <class Visit>
void ConflictParser::forEachComposedLine(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions,
                                         Visit &&visit)
{
    for (qsizetype h = 0; h < hunks.size(); ++h) {
        const ConflictHunk &hunk = hunks[h];
        if (const auto *clean = hunk.kind.clean()) {
            for (qsizetype i = 0; i < clean->lines.size(); ++i)
                visit(ComposedLine{h, i, false, clean->lines[i]});
            continue;
        }
        const auto &conflict = *hunk.kind.conflict();
        const auto decision = decisions.find(hunk.id);
        if (decision == decisions.end()) {
            for (qsizetype i = 0; i < conflict.ours.size(); ++i)
                visit(ComposedLine{h, i, false, conflict.ours[i]});
            continue;
        }
        const QList<bool> &ours = decision->second.oursIncluded;
        const QList<bool> &theirs = decision->second.theirsIncluded;
        const qsizetype oursCount = qMin(ours.size(), conflict.ours.size());
        for (qsizetype i = 0; i < oursCount; ++i) {
            if (ours[i])
                visit(ComposedLine{h, i, false, conflict.ours[i]});
        }
        const qsizetype theirsCount = qMin(theirs.size(), conflict.theirs.size());
        for (qsizetype i = 0; i < theirsCount; ++i) {
            if (theirs[i])
                visit(ComposedLine{h, i, true, conflict.theirs[i]});
        }
    }
}
