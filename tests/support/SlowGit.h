#pragma once

#include "support/ScriptFolder.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// A git that takes its time over the commands that change the index or the working tree (add,
// apply, update-index, reset, restore, stash, rm, commit), as on a large working tree, and notes every
// command it runs in a log. Everything else runs at once. Two actions pressed one after the other
// then overlap unless something keeps them in order.
class SlowGit
{
public:
    explicit SlowGit(const QString &seconds = QStringLiteral("0.4"));

    // The script to hand to an executor as its git.
    QString path() const { return m_scripts.path(QStringLiteral("git")); }
    // The git commands run so far, one line each: the command's words after git's own options.
    QStringList commands() const;

private:
    ScriptFolder m_scripts;
};
