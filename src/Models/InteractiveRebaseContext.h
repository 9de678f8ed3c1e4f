#pragma once

#include "Models/RebasePlan.h"
#include "Models/RebaseTodoEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

// An interactive rebase being planned: the branch to rebase onto, the todo list to edit and run,
// and where the repository stood when the list was read. A fresh id each time one is made.
struct InteractiveRebaseContext
{
    QUuid id;
    QString ontoBranch;
    QList<RebaseTodoEntry> entries;
    std::optional<RebaseBasis> basis{};

    friend bool operator==(const InteractiveRebaseContext &, const InteractiveRebaseContext &) = default;
};
