#pragma once

#include "Models/RebaseAction.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// One line of an interactive rebase's plan. Nothing ties the action to the other fields: a
// message on an entry that is not a reword is ignored, and an exec step is known by its action
// alone.
struct RebaseTodoEntry
{
    // The row's identity in the rebase sheet; it never reaches git. Two entries for the same
    // commit made at different times differ here.
    QUuid id;
    RebaseAction action = RebaseAction::pick;
    // Abbreviated, as the listing printed it; empty for an exec step.
    QString hash;
    // Empty for an exec step.
    QString subject;
    // The new full message of a reword; absent until the user saves one.
    std::optional<QString> rewordMessage;
    // The shell command of an exec step: absent on commit entries, empty on a new exec step.
    std::optional<QString> execCommand;
    // The commit's whole message as git stores it (subject, blank line, body, its last line end):
    // what the reword editor starts from. Empty for an exec step, and where the listing gave none.
    QString message;

    bool operator==(const RebaseTodoEntry &) const = default;
};

size_t qHash(const RebaseTodoEntry &entry, size_t seed = 0);
