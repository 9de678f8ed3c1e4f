#pragma once

#include "Models/RebaseTodoEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

// An interactive rebase being planned: the branch to rebase onto and the todo list to edit and
// run. A fresh id each time one is made.
struct InteractiveRebaseContext
{
    QUuid id;
    QString ontoBranch;
    QList<RebaseTodoEntry> entries;

    friend bool operator==(const InteractiveRebaseContext &, const InteractiveRebaseContext &) = default;
};
