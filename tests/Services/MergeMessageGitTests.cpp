#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/ModelPrinters.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace Qt::StringLiterals;

// A branch handed to the merge by its full ref is merged whatever shares its short name, and the
// merge records what "git merge <short name>" records in the same repository without the namesake.

namespace {

struct MessageCase
{
    const char *label;
    QString ref;             // what the sidebar hands the service
    QString name;            // what a user types after "git merge"
    QStringList namesakes;   // refs of the same short name, only in the repository under test
    QString current = u"main"_s;
    bool mergeLog = false;
    bool clash = false;      // both sides change a.txt: the merge stops there
    QStringList config = {}; // key, value, key, value... set before the merge
    bool otherPeople = false; // `theirs` commits are written and committed by others
};

void PrintTo(const MessageCase &row, std::ostream *os)
{
    *os << row.label;
}

// base (a.txt) on main; `theirs` adds b.txt, then changes a.txt; refs/remotes/origin/feature is
// `theirs` too. The current branch, from base, adds c.txt and, with `clash`, changes a.txt.
void build(const TempRepo &repo, const MessageCase &row, bool withNamesakes)
{
    repo.write(u"a.txt"_s, "a\n");
    const QString base = repo.commitAll(u"base"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"theirs"_s});
    {
        // git names the authors and committers that are not the user in comment lines.
        std::optional<ScopedEnvironmentVariable> author;
        std::optional<ScopedEnvironmentVariable> committer;
        if (row.otherPeople) {
            author.emplace("GIT_AUTHOR_NAME", QByteArray("Alice Other"));
            committer.emplace("GIT_COMMITTER_NAME", QByteArray("Carol Via"));
        }
        repo.write(u"b.txt"_s, "b\n");
        repo.commitAll(u"theirs adds b"_s);
        if (row.otherPeople)
            author.emplace("GIT_AUTHOR_NAME", QByteArray("Bob Else"));
        repo.write(u"a.txt"_s, "theirs a\n");
        repo.commitAll(u"theirs changes a"_s);
    }
    repo.git({u"update-ref"_s, u"refs/remotes/origin/feature"_s, u"refs/heads/theirs"_s});
    if (row.current == u"main"_s)
        repo.checkout(u"main"_s);
    else
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, row.current, base});
    repo.write(u"c.txt"_s, "c\n");
    if (row.clash)
        repo.write(u"a.txt"_s, "ours a\n");
    repo.commitAll(u"ours"_s);
    if (row.mergeLog)
        repo.git({u"config"_s, u"merge.log"_s, u"true"_s});
    for (qsizetype i = 0; i + 1 < row.config.size(); i += 2)
        repo.git({u"config"_s, row.config[i], row.config[i + 1]});
    if (withNamesakes) {
        for (const QString &ref : row.namesakes)
            repo.git({u"update-ref"_s, ref, base});
    }
}

QByteArray mergeMessageFile(const TempRepo &repo)
{
    return repo.read(u".git/MERGE_MSG"_s);
}

// The resolution the user makes on both sides, then a commit of git's prepared message.
void resolveAndCommit(const TempRepo &repo)
{
    repo.write(u"a.txt"_s, "resolved\n");
    repo.git({u"add"_s, u"a.txt"_s});
    repo.git({u"commit"_s, u"-q"_s, u"--no-edit"_s});
}

class MergeMessage : public testing::TestWithParam<MessageCase>
{
protected:
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

TEST_P(MergeMessage, IsWhatAMergeOfTheShortNameRecords)
{
    const MessageCase &row = GetParam();
    TempRepo repo;
    build(repo, row, true);
    TempRepo twin;
    build(twin, row, false);

    const MergeResult result = git.merge(repo.entry(), row.ref).result();
    const TempRepo::Result plain = twin.gitResult({u"merge"_s, u"--no-edit"_s, row.name});

    if (row.clash) {
        ASSERT_TRUE(std::holds_alternative<MergeResult::Conflict>(result)) << result.description().toStdString();
        ASSERT_NE(plain.exitCode, 0);
        EXPECT_EQ(mergeMessageFile(repo), mergeMessageFile(twin));
        resolveAndCommit(repo);
        resolveAndCommit(twin);
    } else {
        ASSERT_TRUE(std::holds_alternative<MergeResult::Merged>(result)) << result.description().toStdString();
        ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    }
    const QStringList message{u"log"_s, u"-1"_s, u"--format=%B"_s};
    EXPECT_EQ(repo.git(message), twin.git(message));
    // Same parents, tree, message and dates: the very commit git made in the twin.
    EXPECT_EQ(repo.head(), twin.head());
}

const QString heads = u"refs/heads/theirs"_s;
const QString remote = u"refs/remotes/origin/feature"_s;

INSTANTIATE_TEST_SUITE_P(
    Rows, MergeMessage,
    testing::Values(MessageCase{"local branch", heads, u"theirs"_s, {}},
                    MessageCase{"remote-tracking branch", remote, u"origin/feature"_s, {}},
                    MessageCase{"local branch with a tag of its name", heads, u"theirs"_s, {u"refs/tags/theirs"_s}},
                    MessageCase{"remote-tracking branch with a tag of its name", remote, u"origin/feature"_s,
                                {u"refs/tags/origin/feature"_s}},
                    MessageCase{"remote-tracking branch with a local branch of its name", remote,
                                u"origin/feature"_s, {u"refs/heads/origin/feature"_s}},
                    MessageCase{"into another branch, with merge.log", heads, u"theirs"_s, {u"refs/tags/theirs"_s},
                                u"topic"_s, true},
                    MessageCase{"conflicted, then committed", heads, u"theirs"_s, {u"refs/tags/theirs"_s},
                                u"main"_s, false, true},
                    MessageCase{"remote-tracking, conflicted into another branch, with merge.log", remote,
                                u"origin/feature"_s, {u"refs/tags/origin/feature"_s}, u"topic"_s, true, true},
                    MessageCase{"merge.log with commits of other authors and committers", heads, u"theirs"_s,
                                {u"refs/tags/theirs"_s}, u"main"_s, true, false, {}, true},
                    MessageCase{"remote-tracking, merge.log with other people", remote, u"origin/feature"_s,
                                {u"refs/tags/origin/feature"_s}, u"topic"_s, true, false, {}, true},
                    MessageCase{"merge.log with other people, kept verbatim", heads, u"theirs"_s,
                                {u"refs/tags/theirs"_s}, u"main"_s, true, false,
                                {u"commit.cleanup"_s, u"verbatim"_s}, true},
                    MessageCase{"merge.log with other people, up to scissors", remote, u"origin/feature"_s, {},
                                u"main"_s, true, false, {u"commit.cleanup"_s, u"scissors"_s}, true},
                    MessageCase{"conflicted, merge.log with other people", heads, u"theirs"_s,
                                {u"refs/tags/theirs"_s}, u"topic"_s, true, true, {}, true},
                    MessageCase{"branch description", heads, u"theirs"_s, {u"refs/tags/theirs"_s}, u"topic"_s,
                                true, false,
                                {u"merge.branchdesc"_s, u"true"_s, u"branch.theirs.description"_s,
                                 u"Why the branch\nis here"_s},
                                true},
                    MessageCase{"branch description without merge.log", heads, u"theirs"_s, {}, u"topic"_s,
                                false, false,
                                {u"merge.branchdesc"_s, u"true"_s, u"branch.theirs.description"_s, u"Why"_s}, true},
                    MessageCase{"destination suppressed", heads, u"theirs"_s, {u"refs/tags/theirs"_s}, u"topic"_s,
                                true, false, {u"merge.suppressDest"_s, u"topic"_s}, true}),
    [](const testing::TestParamInfo<MessageCase> &info) {
        std::string name;
        for (const char *c = info.param.label; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// An unborn branch has no commit to merge into: the merge only sets it, as git does.
TEST(MergeMessageEdges, AMergeIntoAnUnbornBranchSetsIt)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    const QString tip = repo.commitAll(u"base"_s);
    repo.git({u"update-ref"_s, u"refs/remotes/origin/feature"_s, tip});
    repo.git({u"checkout"_s, u"-q"_s, u"--orphan"_s, u"fresh"_s});
    repo.git({u"rm"_s, u"-q"_s, u"-r"_s, u"--cached"_s, u"."_s});
    repo.remove(u"a.txt"_s);
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    const MergeResult result = git.merge(repo.entry(), u"refs/remotes/origin/feature"_s).result();

    EXPECT_FALSE(std::holds_alternative<MergeResult::Conflict>(result)) << result.description().toStdString();
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"refs/heads/fresh"_s}).trimmed(), tip);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
}

// A branch that is not there is git's own refusal, with nothing else said.
TEST(MergeMessageEdges, AMissingBranchIsGitsRefusal)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    const QString tip = repo.commitAll(u"base"_s);
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    try {
        git.merge(repo.entry(), u"refs/heads/gone"_s).waitForFinished();
        ADD_FAILURE() << "the merge succeeded";
    } catch (const GitServiceError &error) {
        const QString text = error.errorDescription();
        EXPECT_TRUE(text.startsWith(u"git merge failed: "_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"refs/heads/gone"_s)) << text.toStdString();
    }
    EXPECT_EQ(repo.head(), tip);
}

} // namespace
