/*
 * Turns file changes and conflict entries into one-line text for failed assertions. The record
 * printers call the smaller printers for status and optional text, so a value nested in a record
 * looks the same as one printed alone. Missing values appear as nil, without quotes.
 */
#pragma once

#include "Models/ConflictEntry.h"
#include "Models/FileChange.h"

#include <ostream>

// Readable status records in GoogleTest's failure messages.

inline void PrintTo(TrackedStatus status, std::ostream *os)
{
    *os << '"' << rawValue(status).toStdString() << '"';
}

inline void PrintTo(ConflictType type, std::ostream *os)
{
    *os << rawValue(type).toStdString();
}

// Tests the alternatives in turn. The tracked form shows the index status first and the worktree
// status second, and whatever is not tracked, unmerged or untracked is printed as ignored.
inline void PrintTo(const FileStatusKind &kind, std::ostream *os)
{
    if (const auto *tracked = std::get_if<FileStatusKind::Tracked>(&kind)) {
        *os << "tracked(";
        PrintTo(tracked->index, os);
        *os << ", ";
        PrintTo(tracked->worktree, os);
        *os << ')';
    } else if (const auto *unmerged = std::get_if<FileStatusKind::Unmerged>(&kind)) {
        *os << "unmerged(" << rawValue(unmerged->type).toStdString() << ')';
    } else if (std::holds_alternative<FileStatusKind::Untracked>(kind)) {
        *os << "untracked";
    } else {
        *os << "ignored";
    }
}

// Starts with a comma, so it must follow a field already written: "ours" holding ab gives `,
// ours="ab"`. An empty string prints as "" and a missing one as nil, which keeps the two apart.
inline void printOptional(const char *name, const std::optional<QString> &value, std::ostream *os)
{
    *os << ", " << name << '=';
    if (value)
        *os << '"' << value->toStdString() << '"';
    else
        *os << "nil";
}

inline void PrintTo(const FileChange &change, std::ostream *os)
{
    *os << "{id=\"" << change.id.toStdString() << "\", path=\"" << change.path.toStdString() << '"';
    printOptional("originalPath", change.originalPath, os);
    *os << ", status=";
    PrintTo(change.status, os);
    *os << ", displayStatus=";
    // The display status is optional too, and is dereferenced only when present.
    if (change.displayStatus)
        PrintTo(*change.displayStatus, os);
    else
        *os << "nil";
    printOptional("base", change.baseHash, os);
    printOptional("ours", change.oursHash, os);
    printOptional("theirs", change.theirsHash, os);
    *os << ", submodule=" << change.isSubmodule << ", symlink=" << change.isSymlink << '}';
}

// Modes come before hashes, each in the order base, ours, theirs. A side that has no value still
// prints its name with nil, so two entries can be compared field by field.
inline void PrintTo(const ConflictEntry &entry, std::ostream *os)
{
    *os << "{id=" << entry.id.toString().toStdString() << ", path=\"" << entry.path.toStdString()
        << "\", type=" << rawValue(entry.conflictType).toStdString();
    printOptional("baseMode", entry.baseMode, os);
    printOptional("oursMode", entry.oursMode, os);
    printOptional("theirsMode", entry.theirsMode, os);
    printOptional("base", entry.baseHash, os);
    printOptional("ours", entry.oursHash, os);
    printOptional("theirs", entry.theirsHash, os);
    *os << '}';
}
