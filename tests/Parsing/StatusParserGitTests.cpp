/*
 * Checks the status parser against the output of a real git instead of text written by hand. The
 * fixture builds a repository with a stopped merge and, on top of it, a modified, a renamed, an
 * untracked and a type-changed file; the tests then run git status in it and parse what it prints.
 * Expected blob hashes are asked from the same repository, so none is written down here. The steps
 * of SetUp depend on their order, since the later changes need the commits and the unfinished
 * merge.
 */
#include "Parsing/StatusParser.h"

#include "support/StatusPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A merge stopped on both.txt, then more changes of every kind on top of it.
class StatusOfARealRepository : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.write(u"both.txt"_s, "base\n");
        repo.write(u"mod.txt"_s, "a\n");
        repo.write(u"old name.txt"_s, "rename me\n");
        repo.write(u"link.txt"_s, "l\n");
        repo.commitAll(u"base"_s);
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
        repo.write(u"both.txt"_s, "theirs\n");
        repo.commitAll(u"theirs"_s);
        repo.checkout(u"main"_s);
        repo.write(u"both.txt"_s, "ours\n");
        repo.commitAll(u"ours"_s);
        // Both branches changed the same line of both.txt, so a non-zero exit is the wanted
        // outcome: it leaves the three stages in the index.
        ASSERT_NE(repo.gitResult({u"merge"_s, u"-q"_s, u"other"_s}).exitCode, 0);

        repo.write(u"mod.txt"_s, "b\n");
        repo.git({u"mv"_s, u"old name.txt"_s, u"new name.txt"_s});
        repo.write(u"dir/sub/new file.txt"_s, "n\n");
        repo.remove(u"link.txt"_s);
        // link.txt was committed as a regular file, so a symlink in its place is a type change in
        // the working tree. The old file has to go first to free the name.
        ASSERT_TRUE(QFile::link(u"mod.txt"_s, repo.filePath(u"link.txt"_s)));
    }

    QString statusOutput(const QStringList &extra = {}) const
    {
        // With -uall git names the files inside a new directory; without it the output would hold
        // "dir/" instead of "dir/sub/new file.txt".
        return repo.git(QStringList{u"status"_s, u"--porcelain=v2"_s} + extra
                        + QStringList{u"-uall"_s, u"-z"_s});
    }

    QString stageHash(int stage) const
    {
        // ":1:both.txt" names the blob at index stage 1, the common ancestor; 2 is ours and 3 is
        // theirs. The trim removes the line end git prints.
        return repo.git({u"rev-parse"_s, u":%1:both.txt"_s.arg(stage)}).trimmed();
    }

    TempRepo repo;
};

} // namespace

TEST_F(StatusOfARealRepository, GivesEveryKindOfChange)
{
    const StatusResult result =
        GitOutputParser::parseStatusResult(statusOutput({u"--branch"_s, u"--show-stash"_s}));

    FileChange link;
    link.id = link.path = u"link.txt"_s;
    link.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::typeChanged);
    link.isSymlink = true;
    FileChange modified;
    modified.id = modified.path = u"mod.txt"_s;
    modified.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    FileChange renamed;
    renamed.id = renamed.path = u"new name.txt"_s;
    renamed.originalPath = u"old name.txt"_s;
    renamed.status = FileStatusKind::tracked(TrackedStatus::renamed, TrackedStatus::unmodified);
    FileChange both;
    both.id = both.path = u"both.txt"_s;
    both.status = FileStatusKind::unmerged(ConflictType::bothModified);
    both.baseHash = stageHash(1);
    both.oursHash = stageHash(2);
    both.theirsHash = stageHash(3);
    FileChange added;
    added.id = added.path = u"dir/sub/new file.txt"_s;
    added.status = FileStatusKind::untracked();

    // The order counts: git prints the tracked changes by path, then the unmerged files, then the
    // untracked ones, and the parser keeps that order.
    const QList<FileChange> expected = {link, modified, renamed, both, added};
    EXPECT_EQ(result.files, expected);
}

TEST_F(StatusOfARealRepository, ListsTheConflictWithItsThreeStages)
{
    QList<ConflictEntry> entries = GitOutputParser::parseConflictFiles(statusOutput());

    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].id.isNull());
    // The id is new with each parse, so it is copied from the result and only checked for not
    // being null.
    const ConflictEntry expected{entries[0].id, u"both.txt"_s, ConflictType::bothModified,
                                 u"100644"_s, u"100644"_s, u"100644"_s,
                                 stageHash(1), stageHash(2), stageHash(3)};
    EXPECT_EQ(entries[0], expected);
}
