#pragma once

#include "Models/RebaseTodoEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <map>
#include <optional>

// Where an interactive rebase stood when its commits were listed: the branch checked out (its
// full ref name; empty for a detached HEAD), its tip and the commit the base named, all as full
// hashes. git drops a commit its todo list leaves out, so a plan runs only while these hold.
struct RebaseBasis
{
    QString branch;
    QString tip;
    QString base;

    bool operator==(const RebaseBasis &) const = default;
};

// The commits of a rebase as listed, and where the repository stood when they were.
struct RebaseListing
{
    RebaseBasis basis;
    QList<RebaseTodoEntry> entries;
};

// An interactive rebase as the user planned it: the base and the todo entries in the order git
// runs them, oldest commit first. A plain value, copied between the sheet and the service.
struct RebasePlan
{
    // The base the entries are replayed onto, as the user chose it.
    QString onto;
    QList<RebaseTodoEntry> entries;
    // Where the listing stood. With it the rebase runs onto the base commit listed, and only
    // while HEAD is still that branch at that tip and the base still names that commit.
    std::optional<RebaseBasis> basis{};

    // The todo list git reads: one line per entry, each ended by a line feed ("\n" alone for no
    // entries). Nothing is trimmed, quoted or checked.
    static QString todoText(const QList<RebaseTodoEntry> &entries);
    // The new messages of the reworded entries, keyed by the commit the entry names (its hash as
    // written in todoText). A reword without a message has no key; an empty message is a message.
    static std::map<QString, QString> rewordMessagesByCommit(const QList<RebaseTodoEntry> &entries);

    // The first entry that is not a drop is a squash or a fixup: git refuses such a plan, as the
    // rebase holds no earlier commit to combine it with.
    static bool combinesIntoNothing(const QList<RebaseTodoEntry> &entries);

    // Moves every entry whose subject begins "fixup! " or "squash! " (exactly so) directly after
    // the last other entry whose whole subject is the rest, and gives it that action; one whose
    // target is not found goes to the end. Other entries keep their order and actions.
    void autosquash();
};
