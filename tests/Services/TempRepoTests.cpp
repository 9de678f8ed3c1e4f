/*
 * Checks the scratch repository helper against real git: equal content and message give an equal
 * commit hash, a failing command throws from git() while gitResult() returns its exit code, and
 * entry() describes the state at the moment it is called.
 */
#include "support/TempRepo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Fixed author, committer and dates make the same commit on every run.
TEST(TempRepoFixture, CommitHashesRepeat)
{
    TempRepo first;
    first.write(u"a.txt"_s, "hello\n");
    const QString hash = first.commitAll(u"base"_s);

    TempRepo second;
    second.write(u"a.txt"_s, "hello\n");
    EXPECT_EQ(second.commitAll(u"base"_s), hash);
    EXPECT_EQ(hash, u"f3c543dc32cc8561734553b03c93c10bdc3cb63f"_s);
    EXPECT_EQ(first.git({u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s}), u"main\n"_s);
}

TEST(TempRepoFixture, FailingGitThrowsWithItsMessage)
{
    TempRepo repo;
    // HEAD names a branch without commits here, so rev-parse --verify finds nothing to resolve and
    // exits non-zero.
    EXPECT_THROW(repo.git({u"rev-parse"_s, u"--verify"_s, u"HEAD"_s}), std::runtime_error);
    EXPECT_NE(repo.gitResult({u"rev-parse"_s, u"--verify"_s, u"HEAD"_s}).exitCode, 0);
}

TEST(TempRepoFixture, EntryFollowsTheRepository)
{
    TempRepo repo;
    RepoEntry entry = repo.entry();
    EXPECT_EQ(entry.path, repo.path());
    EXPECT_TRUE(entry.gitDirPath.value_or(QString()).endsWith(u"/.git"_s));
    EXPECT_FALSE(entry.isBare);
    EXPECT_EQ(entry.currentBranch, u"main"_s);
    EXPECT_EQ(entry.headHash, std::nullopt);

    const QString hash = repo.commitAll(u"base"_s);
    // A detached HEAD still has a hash but no branch name.
    repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s});
    entry = repo.entry();
    EXPECT_EQ(entry.headHash, hash);
    EXPECT_EQ(entry.currentBranch, std::nullopt);

    TempRepo bare(TempRepo::Init::bare);
    EXPECT_TRUE(bare.entry().isBare);
}
