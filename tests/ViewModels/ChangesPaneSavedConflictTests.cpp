#include "ViewModels/ChangesPaneViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// A file the merge editor saved and staged is not offered again by a status read that began
// before the save, and is by one that began after it and still finds it unmerged.

namespace {

using FileChangeSamples::conflictAt;

class ChangesPaneSavedConflict : public testing::Test
{
protected:
    ChangesPaneSavedConflict()
    {
        // Working-tree files the editor could open, so both conflicts are offered.
        for (const QString &name : {u"c.txt"_s, u"d.txt"_s}) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("text\n");
        }
        repo.path = folder.path();
        git->hold(u"status"_s);
        model = std::make_unique<ChangesPaneViewModel>(git, repo);
    }
    ~ChangesPaneSavedConflict() override
    {
        model.reset();
        git->failPending();
        QCoreApplication::processEvents();
    }

    // Ends the held status read and what the refresh does after it.
    void answerStatus(qsizetype index, const QList<FileChange> &files)
    {
        git->finish(u"status"_s, index, StatusResult{files});
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isCheckingConflicts(); }));
        QCoreApplication::processEvents();
    }

    std::optional<QString> firstConflictPath() const
    {
        const std::optional<ConflictEntry> conflict = model->firstConflict();
        return conflict ? std::optional(conflict->path) : std::nullopt;
    }

    QTemporaryDir folder;
    RepoEntry repo;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    std::unique_ptr<ChangesPaneViewModel> model;
};

} // namespace

TEST_F(ChangesPaneSavedConflict, LeavesTheListAtOnceAndStaysOutOfAReadBegunBefore)
{
    QCoro::Task<> first = model->refreshStatus();
    answerStatus(0, {conflictAt(u"c.txt"_s), conflictAt(u"d.txt"_s)});
    ASSERT_EQ(firstConflictPath(), u"c.txt"_s);

    QCoro::Task<> before = model->refreshStatus();
    model->conflictSaved(u"c.txt"_s);
    EXPECT_EQ(model->unstagedFiles(), QList<FileChange>{conflictAt(u"d.txt"_s)});
    EXPECT_EQ(firstConflictPath(), u"d.txt"_s);

    // Read before the file was staged, this status still lists it unmerged.
    answerStatus(1, {conflictAt(u"c.txt"_s), conflictAt(u"d.txt"_s)});
    EXPECT_EQ(firstConflictPath(), u"d.txt"_s);
    EXPECT_FALSE(model->canMergeAsText(model->unstagedFiles().first()));

    // Begun after the save, a read that finds the file unmerged again is believed.
    QCoro::Task<> after = model->refreshStatus();
    answerStatus(2, {conflictAt(u"c.txt"_s), conflictAt(u"d.txt"_s)});
    EXPECT_EQ(firstConflictPath(), u"c.txt"_s);
}

TEST_F(ChangesPaneSavedConflict, TheLastSavedConflictLeavesNoneThatCannotBeMergedAsText)
{
    QCoro::Task<> first = model->refreshStatus();
    answerStatus(0, {conflictAt(u"c.txt"_s)});
    QCoro::Task<> before = model->refreshStatus();
    model->conflictSaved(u"c.txt"_s);
    answerStatus(1, {conflictAt(u"c.txt"_s)});

    // Nothing is offered, and nothing is said to be left that only a side can resolve.
    EXPECT_EQ(firstConflictPath(), std::nullopt);
    EXPECT_FALSE(model->hasUnmergedFiles());
}
