#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class TempRepo;

// One file as the two branches leave it; none deletes it on that side.
struct DivergedFile
{
    QString path;
    QByteArray base;
    std::optional<QByteArray> ours;
    std::optional<QByteArray> theirs;
};

// Commits the files' base on main, their side on a new branch "other", and our side on main, which
// stays checked out: a merge, cherry-pick or revert of "other" then stops on each file both sides
// changed differently.
void divergeBranches(const TempRepo &repo, const QList<DivergedFile> &files);
