#pragma once

#include <QtCore/QString>

class TempRepo;

// Commits of the same base that git reads as a rename, a copy, or an unrelated addition and
// deletion, depending on how it is asked. The base holds old.txt and x.txt (twelve lines each)
// and a.txt (three lines of its own).
namespace RenameCommits {

enum class Kind {
    // old.txt becomes new.txt unchanged.
    pureRename,
    // old.txt becomes new.txt with line 4 changed: similar, not the same.
    renameWithEdit,
    // a.txt goes and b.txt, which shares no line with it, comes.
    addAndDelete,
    // x.txt is copied to a_copy.txt (a name that sorts before its source) and gains a line.
    copyWithEditedSource,
};

// Commits the base, then the change of `kind`; returns the second commit's hash.
QString commit(const TempRepo &repo, Kind kind);

} // namespace RenameCommits
