#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"

#include "support/DivergedBranches.h"
#include "support/RecordingGitExecutor.h"
#include "support/RefreshDuringBlobRead.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString textPath(int i)
{
    return u"dir/file-"_s + QString::number(i) + u".txt"_s;
}

// A merge stopped on `count` conflicted text files and, listed first, one binary file.
void mergeConflicts(const TempRepo &repo, int count)
{
    QList<DivergedFile> files{{u"0.bin"_s, QByteArray("\x89PNG\0base", 9), QByteArray("\x89PNG\0ours", 9),
                               QByteArray("\x89PNG\0theirs", 11)}};
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        files.append({textPath(i), "base " + n + "\n", "ours " + n + "\n", "theirs " + n + "\n"});
    }
    divergeBranches(repo, files);
    ASSERT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);
}

// The opens of the watched files, each by path, since the watch began or was last read.
class OpenWatch
{
public:
    OpenWatch(const TempRepo &repo, const QStringList &paths) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &path : paths)
            m_paths.insert(inotify_add_watch(m_fd, QFile::encodeName(repo.filePath(path)).constData(), IN_OPEN),
                           path);
    }
    ~OpenWatch() { ::close(m_fd); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    QStringList opened()
    {
        QStringList paths;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            if (count <= 0)
                return paths;
            for (ssize_t at = 0; at < count;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    paths.append(m_paths.value(event->wd));
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    int m_fd;
    QHash<int, QString> m_paths;
};

class ConflictCheckWithGit : public testing::Test
{
protected:
    // The runs that read blobs.
    QList<QByteArray> blobReads() const
    {
        QList<QByteArray> reads;
        const QList<QStringList> runs = executor->argumentLists();
        const QList<QByteArray> inputs = executor->inputs();
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (runs[i].value(0) == u"cat-file"_s)
                reads.append(inputs.value(i).isEmpty() ? runs[i].join(u' ').toUtf8() : inputs.value(i));
        }
        return reads;
    }

    TempRepo repo;
    std::shared_ptr<RecordingGitExecutor> executor = std::make_shared<RecordingGitExecutor>();
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(executor, Preferences::shared());
};

class ConflictCheckRuns : public ConflictCheckWithGit, public testing::WithParamInterface<int>
{
};

} // namespace

// The blobs of every conflict are read together: a refresh runs as many git processes over one
// conflict as over many, and the binary one is known at its end.
TEST_P(ConflictCheckRuns, DoNotGrowWithTheConflicts)
{
    mergeConflicts(repo, GetParam());
    ChangesPaneViewModel model(git, repo.entry());

    QCoro::waitFor(model.refreshStatus());

    ASSERT_EQ(model.unstagedFiles().size(), GetParam() + 1);
    EXPECT_EQ(blobReads().size(), 1);
    // status, the repository's state (rev-parse and the like) and the one read of the blobs.
    TempRepo single;
    mergeConflicts(single, 1);
    auto singleExecutor = std::make_shared<RecordingGitExecutor>();
    ChangesPaneViewModel singleModel(std::make_shared<NativeGitService>(singleExecutor, Preferences::shared()),
                                     single.entry());
    QCoro::waitFor(singleModel.refreshStatus());
    EXPECT_EQ(executor->argumentLists().size(), singleExecutor->argumentLists().size());
    ASSERT_TRUE(model.firstConflict());
    EXPECT_EQ(model.firstConflict()->path, textPath(0));
}

INSTANTIATE_TEST_SUITE_P(Conflicts, ConflictCheckRuns, testing::Values(1, 40));

// What a check learnt stays learnt: the next refresh reads no blob again and opens no
// working-tree file that nobody wrote since; a file written meanwhile is read again, alone.
TEST_F(ConflictCheckWithGit, ANextRefreshReadsOnlyWhatChanged)
{
    mergeConflicts(repo, 12);
    ChangesPaneViewModel model(git, repo.entry());
    QStringList paths{u"0.bin"_s};
    for (int i = 0; i < 12; ++i)
        paths.append(textPath(i));
    OpenWatch watch(repo, paths);
    QCoro::waitFor(model.refreshStatus());
    ASSERT_EQ(blobReads().size(), 1);
    // The binary one's stages decide it: its working-tree file is never read.
    QStringList opened = watch.opened();
    EXPECT_EQ(opened.size(), 12);
    EXPECT_FALSE(opened.contains(u"0.bin"_s));
    executor->clear();

    QCoro::waitFor(model.refreshStatus());
    EXPECT_TRUE(blobReads().isEmpty());
    EXPECT_EQ(watch.opened(), QStringList());

    // The same bytes, written again.
    QFile written(repo.filePath(textPath(5)));
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    const QByteArray bytes = written.readAll();
    written.seek(0);
    written.write(bytes);
    written.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    written.close();
    watch.opened();
    QCoro::waitFor(model.refreshStatus());
    EXPECT_TRUE(blobReads().isEmpty());
    EXPECT_EQ(watch.opened(), QStringList{textPath(5)});
    EXPECT_EQ(model.firstConflict()->path, textPath(0));
}

// A refresh that starts while the check of an earlier one reads the blobs: the earlier check still
// finishes and says which conflict is binary, and the blobs are read once for both.
TEST_F(ConflictCheckWithGit, ARefreshArrivingMidCheckKeepsWhatTheCheckLearnt)
{
    mergeConflicts(repo, 6);
    ChangesPaneViewModel model(git, repo.entry());
    RefreshDuringBlobRead interruption(*executor, model);

    QCoro::waitFor(model.refreshStatus());
    ASSERT_TRUE(interruption.happened());
    ASSERT_TRUE(model.firstConflict());
    EXPECT_EQ(model.firstConflict()->path, textPath(0));

    interruption.finish();
    EXPECT_EQ(model.firstConflict()->path, textPath(0));
    const QList<QByteArray> reads = blobReads();
    ASSERT_EQ(reads.size(), 1);
    // Each stage once: ours and theirs of every file, and the base of each.
    EXPECT_EQ(reads.first().count('\n'), 3 * 7);
}
