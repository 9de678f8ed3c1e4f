#pragma once

#include "Models/BranchEntry.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

// A local branch with only its names set: `name` and refs/heads/<name>.
inline BranchEntry localBranch(const QString &name)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = QStringLiteral("refs/heads/") + name;
    return branch;
}

inline QList<BranchEntry> localBranches(const QStringList &names)
{
    QList<BranchEntry> list;
    for (const QString &name : names)
        list.append(localBranch(name));
    return list;
}
