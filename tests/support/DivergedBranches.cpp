/*
 * Builds a history in which "main" and "other" share one base commit and then each add a commit of
 * their own to the same files.
 */
#include "support/DivergedBranches.h"

#include "support/TempRepo.h"

using namespace Qt::StringLiterals;

namespace {

void writeSide(const TempRepo &repo, const QList<DivergedFile> &files, bool ours, const QString &message)
{
    for (const DivergedFile &file : files) {
        const std::optional<QByteArray> &text = ours ? file.ours : file.theirs;
        // Only a missing value removes the file; an empty byte array still writes an empty one.
        if (text)
            repo.write(file.path, *text);
        else
            repo.remove(file.path);
    }
    repo.commitAll(message);
}

} // namespace

void divergeBranches(const TempRepo &repo, const QList<DivergedFile> &files)
{
    for (const DivergedFile &file : files)
        repo.write(file.path, file.base);
    repo.commitAll(u"base"_s);
    // Branching after the base commit and before either side is written makes that commit the
    // common ancestor.
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    writeSide(repo, files, false, u"Use their lines"_s);
    repo.checkout(u"main"_s);
    writeSide(repo, files, true, u"Use our lines"_s);
}
