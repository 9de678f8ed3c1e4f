/*
 * Runs a list of NativeGitService reads against one prepared repository, first under a hindrance
 * and then freely, and expects both passes to give the same text. The described and hashes helpers
 * flatten the result types into a QStringList, so unlike results can share one list of answers and
 * one comparison. Between the passes the index bytes are compared with those saved in SetUp, and
 * the presence of index.lock is checked, so the second pass cannot hide what the first one wrote.
 */
#include "Services/NativeGitService.h"

#include "Models/DiffContext.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Support/LocalizedError.h"
#include "support/TempRepo.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>

#include <csignal>
#include <functional>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The reads of a workspace (status, the diffs, graph, history, blame) never write: they answer
// with a full disk and while another git process holds index.lock, and leave the index as it was.

namespace {

// Every file git writes from here on fails with "File too large", as on a full disk. The test
// itself writes no file meanwhile; SIGXFSZ is ignored so that a write fails instead of killing.
class WritesFailing
{
public:
    // The limit and the ignored signal are both inherited by child processes, which is how they
    // reach a git started from here. The signal is ignored before the limit drops, so there is no
    // moment when a write could kill the process.
    WritesFailing()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_action);
        rlimit none = m_limit;
        // Only the soft limit goes to zero. The hard limit stays, because an unprivileged process
        // that lowered it could not raise it again in the destructor.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~WritesFailing()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        ::sigaction(SIGXFSZ, &m_action, nullptr);
    }
    // A copy would restore the limit when it is destroyed, while the first object still relies on
    // it.
    WritesFailing(const WritesFailing &) = delete;
    WritesFailing &operator=(const WritesFailing &) = delete;

private:
    rlimit m_limit = {};
    struct sigaction m_action = {};
};

// A changed second line in a three-line file gives "@@ -1,3 +1,3" and then one entry for each line
// of the hunk, so a difference in position shows as well as one in content.
QStringList described(const DiffResult &result)
{
    QStringList out;
    for (const FileDiff &file : result.files) {
        out << rawValue(file.status) + u' ' + file.oldPath + u" -> "_s + file.newPath;
        for (const DiffHunk &hunk : file.hunks) {
            out << u"@@ -%1,%2 +%3,%4"_s.arg(hunk.oldStart).arg(hunk.oldCount).arg(hunk.newStart).arg(hunk.newCount);
            for (const DiffLine &line : hunk.lines)
                out << rawValue(line.type) + u' ' + line.content;
        }
    }
    return out;
}

// Only the position of the status alternative is written, not what that alternative may carry.
QStringList described(const StatusResult &status)
{
    QStringList out;
    for (const FileChange &file : status.files)
        out << file.path + u' ' + QString::number(file.status.base().index());
    return out;
}

template <class T>
QStringList hashes(const QList<T> &commits)
{
    QStringList out;
    for (const T &commit : commits)
        out << commit.hash;
    return out;
}

QStringList described(const QList<BlameEntry> &blame)
{
    QStringList out;
    for (const BlameEntry &entry : blame)
        out << entry.hash + u' ' + QString::number(entry.finalLineNumber) + u' ' + entry.lines.join(u'|');
    return out;
}

struct Read
{
    const char *name;
    // Blocks until the answer is there; result() also rethrows what the read threw, which the
    // fixture catches.
    std::function<QStringList(NativeGitService &, const RepoEntry &)> run;
};

const std::vector<Read> &workspaceReads()
{
    // The order is relied on: answers[1] in expectReadsAnswerAlike is the unstaged diff.
    static const std::vector<Read> reads{
        {"status", [](NativeGitService &git, const RepoEntry &repo) {
             return described(git.status(repo).result());
         }},
        {"unstaged diff", [](NativeGitService &git, const RepoEntry &repo) {
             return described(git.diff(repo, DiffContext{DiffContext::Unstaged{}}, 3).result());
         }},
        {"staged diff", [](NativeGitService &git, const RepoEntry &repo) {
             return described(git.diff(repo, DiffContext{DiffContext::Staged{}}, 3).result());
         }},
        {"commit diff", [](NativeGitService &git, const RepoEntry &repo) {
             return described(git.commitDiff(repo, u"HEAD"_s, 3).result());
         }},
        {"graph", [](NativeGitService &git, const RepoEntry &repo) {
             return hashes(git.commitGraph(repo, 100).result());
         }},
        {"history", [](NativeGitService &git, const RepoEntry &repo) {
             return hashes(git.commitHistory(repo, 100).result());
         }},
        {"file history", [](NativeGitService &git, const RepoEntry &repo) {
             return hashes(git.fileHistory(repo, u"a.txt"_s, 100).result());
         }},
        {"blame", [](NativeGitService &git, const RepoEntry &repo) {
             return described(git.blame(repo, u"a.txt"_s).result());
         }},
    };
    return reads;
}

class ReadsWithoutWriting : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "one\ntwo\nthree\n");
        repo.write(u"b.txt"_s, "alpha\n");
        repo.write(u"same.txt"_s, "unchanged\n");
        repo.commitAll(u"base"_s);
        repo.write(u"a.txt"_s, "one\n2\nthree\n");
        repo.write(u"b.txt"_s, "alpha\nbeta\n");
        repo.git({u"add"_s, u"b.txt"_s});
        repo.write(u"new.txt"_s, "untracked\n");
        // Same content, other file time: a worktree diff would refresh the index for it.
        QFile same(repo.filePath(u"same.txt"_s));
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        ASSERT_TRUE(same.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        same.close();
        // Taken after the last git command of the setup, as add rewrites the index.
        index = repo.read(u".git/index"_s);
        entry = repo.entry();
    }

    // Each read under `condition`, then the same read with nothing in the way.
    void expectReadsAnswerAlike(const std::function<std::unique_ptr<WritesFailing>()> &condition, bool lockHeld)
    {
        std::vector<QStringList> answers;
        {
            // Lives only in this block, so writing works again before the checks and the second
            // pass. A null pointer stands for no limit.
            const std::unique_ptr<WritesFailing> failing = condition();
            for (const Read &read : workspaceReads()) {
                try {
                    answers.push_back(read.run(git, entry));
                } catch (const LocalizedError &error) {
                    ADD_FAILURE() << read.name << ": " << error.errorDescription().toStdString();
                    // Keeps answers in step with workspaceReads(), whose positions are used as
                    // indexes below.
                    answers.emplace_back();
                }
            }
        }
        EXPECT_EQ(repo.read(u".git/index"_s), index) << "a read rewrote the index";
        EXPECT_EQ(QFile::exists(repo.filePath(u".git/index.lock"_s)), lockHeld) << "a read took or left index.lock";
        repo.remove(u".git/index.lock"_s);
        for (std::size_t i = 0; i < workspaceReads().size(); ++i) {
            const Read &read = workspaceReads()[i];
            EXPECT_EQ(answers[i], read.run(git, entry)) << read.name;
        }
        // Two empty answers would count as alike, so one read that must find something is checked.
        EXPECT_FALSE(answers[1].isEmpty()) << "the unstaged diff shows a.txt";
    }

    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    QByteArray index;
    RepoEntry entry;
};

TEST_F(ReadsWithoutWriting, AnswerWithAFullDisk)
{
    expectReadsAnswerAlike([] { return std::make_unique<WritesFailing>(); }, false);
}

TEST_F(ReadsWithoutWriting, AnswerWhileAnotherProcessHoldsTheIndexLock)
{
    // git creates its lock file only if none exists, so an empty one is enough to hold the lock.
    repo.write(u".git/index.lock"_s, {});
    expectReadsAnswerAlike([] { return nullptr; }, true);
}

} // namespace
