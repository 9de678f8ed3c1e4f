#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

// What the merge editor loaded for one unmerged path: the index's three stages and the bytes of
// the working-tree file. Its save writes only over exactly that.
struct LoadedConflict
{
    // Blob names of the stages; absent when the stage did not exist.
    std::optional<QString> baseHash;
    std::optional<QString> oursHash;
    std::optional<QString> theirsHash;
    // digestOf the file's bytes as they were read.
    QByteArray fileDigest;

    static QByteArray digestOf(QByteArrayView bytes);

    bool operator==(const LoadedConflict &) const = default;
};

// What the merge editor's save puts in place of the conflict: its text, or one side taken whole
// (the side that deleted the file, which removes it).
struct ConflictResolution
{
    enum class Side { none, ours, theirs };
    Side side = Side::none;
    QString text;
};

// How a save of a loaded conflict ended.
enum class ConflictSaveOutcome {
    saved,
    // Nothing was written: the file's bytes are no longer those loaded.
    fileChanged,
    // Nothing was written: the path is no longer unmerged with the stages loaded (resolved, staged
    // or conflicted anew).
    stagesChanged,
};
