/*
 * Drives a WorkspaceViewModel through opening, replacing and closing a diff, and checks the state
 * it ends in as well as the order in which its change signals arrive. recordSignals turns the
 * signals into short names, so a whole sequence compares as one string list. A table of cases
 * covers the sources a diff can come from, and separate tests cover a second show, closing, and
 * hiding paths in the log. The log tests create a RecordingLogSink before the call under test and
 * read the "ui" lines back from it. The last test covers the starting state of a
 * DiffDetailViewModel.
 */
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/FakeGitService.h"
#include "support/FakeGitServiceFixture.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// The path doubles as the id, and the other fields keep their defaults.
FileChange fileAt(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    return change;
}

// Records the order in which the model signals its changes.
void recordSignals(WorkspaceViewModel &model, QStringList &names)
{
    // The lambdas hold names by reference and have no context object, so the list must still exist
    // whenever the model emits.
    QObject::connect(&model, &WorkspaceViewModel::selectedDiffFileChanged, [&] { names << u"file"_s; });
    QObject::connect(&model, &WorkspaceViewModel::diffSourceCommitHashChanged, [&] { names << u"hash"_s; });
    QObject::connect(&model, &WorkspaceViewModel::diffSourceIsMergeChanged, [&](bool v) { names << u"merge=%1"_s.arg(v); });
    QObject::connect(&model, &WorkspaceViewModel::diffSourceIsStagedChanged, [&](bool v) { names << u"staged=%1"_s.arg(v); });
    QObject::connect(&model, &WorkspaceViewModel::isDiffPaneVisibleChanged, [&](bool v) { names << u"visible=%1"_s.arg(v); });
    QObject::connect(&model, &WorkspaceViewModel::activeTabChanged, [&] { names << u"tab"_s; });
}

TEST(WorkspaceViewModel, StartsOnTheHistoryWithTheDiffPaneClosed)
{
    WorkspaceViewModel model;
    EXPECT_EQ(model.activeTab(), WorkspaceTab::repoHistory);
    EXPECT_FALSE(model.isDiffPaneVisible());
    EXPECT_FALSE(model.selectedDiffFile());
    EXPECT_FALSE(model.diffSourceCommitHash());
    EXPECT_FALSE(model.diffSourceIsMerge());
    EXPECT_FALSE(model.diffSourceIsStaged());
    EXPECT_EQ(model.branchAdditions(), 0);
    EXPECT_EQ(model.branchDeletions(), 0);
}

// One showDiff call with the log line and signals it must produce. signalOrder lists just what
// changes from a fresh model, so a case without a hash expects no "hash" entry.
struct ShowCase
{
    std::string name;
    QString path;
    std::optional<QString> hash;
    bool isMerge;
    bool isStaged;
    QString logLine;
    QStringList signalOrder;
};

class WorkspaceShowDiff : public testing::TestWithParam<ShowCase>
{
};

TEST_P(WorkspaceShowDiff, SetsTheFileAndItsSourceThenOpens)
{
    const ShowCase &c = GetParam();
    // Without this the path would be logged as <private>, as PathsInTheLogArePrivate shows, and
    // logLine would not match.
    ShowPrivateData showPrivate;
    RecordingLogSink log;
    WorkspaceViewModel model;
    QStringList order;
    recordSignals(model, order);

    model.showDiff(fileAt(c.path), c.hash, c.isMerge, c.isStaged);

    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::debug), QStringList{c.logLine});
    // The lists are compared whole, so an extra or repeated signal fails just as a missing one
    // does.
    EXPECT_EQ(order, c.signalOrder);
    EXPECT_EQ(model.selectedDiffFile()->path, c.path);
    EXPECT_EQ(model.diffSourceCommitHash(), c.hash) << "the whole hash is kept";
    EXPECT_EQ(model.diffSourceIsMerge(), c.isMerge);
    EXPECT_EQ(model.diffSourceIsStaged(), c.isStaged);
    EXPECT_TRUE(model.isDiffPaneVisible());
    EXPECT_EQ(model.activeTab(), WorkspaceTab::repoHistory);
}

// The file is signalled first and visibility last, so a listener that reacts to the pane opening
// finds the source already set. In the log a hash is cut to seven characters: the 40-digit one
// becomes 0123456, while "abc" is shorter than that and appears whole.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkspaceShowDiff,
    testing::Values(
        ShowCase{"workingTree", u"src/a.txt"_s, std::nullopt, false, false, u"Showing diff for src/a.txt"_s,
                 {u"file"_s, u"visible=1"_s}},
        ShowCase{"staged", u"a.txt"_s, std::nullopt, false, true, u"Showing diff for a.txt"_s,
                 {u"file"_s, u"staged=1"_s, u"visible=1"_s}},
        ShowCase{"commit", u"a.txt"_s, u"0123456789abcdef0123456789abcdef01234567"_s, false, false,
                 u"Showing diff for a.txt at 0123456"_s, {u"file"_s, u"hash"_s, u"visible=1"_s}},
        ShowCase{"mergeShortHash", u"a.txt"_s, u"abc"_s, true, false, u"Showing diff for a.txt at abc"_s,
                 {u"file"_s, u"hash"_s, u"merge=1"_s, u"visible=1"_s}}),
    [](const testing::TestParamInfo<ShowCase> &info) { return info.param.name; });

// The second call has to clear the hash and the merge flag left by the first. The tab is moved off
// its default beforehand, so a showDiff that switched to the history would be caught.
TEST(WorkspaceViewModel, ASecondShowReplacesTheFileAndSource)
{
    WorkspaceViewModel model;
    model.setActiveTab(WorkspaceTab::changes);
    model.showDiff(fileAt(u"a.txt"_s), u"1111111111"_s, true, false);
    model.showDiff(fileAt(u"b.txt"_s), std::nullopt, false, true);
    EXPECT_EQ(model.selectedDiffFile()->path, u"b.txt"_s);
    EXPECT_FALSE(model.diffSourceCommitHash());
    EXPECT_FALSE(model.diffSourceIsMerge());
    EXPECT_TRUE(model.diffSourceIsStaged());
    EXPECT_TRUE(model.isDiffPaneVisible());
    EXPECT_EQ(model.activeTab(), WorkspaceTab::changes);
}

TEST(WorkspaceViewModel, CloseForgetsAMergeSource)
{
    RecordingLogSink log;
    WorkspaceViewModel model;
    // The hash and both flags are set, so closing has to reset and signal each of them.
    model.showDiff(fileAt(u"a.txt"_s), u"1111111111"_s, true, true);
    QStringList order;
    // Connecting after showDiff and clearing the log leaves just the effects of closing to
    // compare.
    recordSignals(model, order);
    log.clear();

    model.closeDiffPane();
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::debug), QStringList{u"Closing diff pane"_s});
    // The pane hides before its file and source are cleared, so a listener still sees the old
    // source at visible=0.
    EXPECT_EQ(order, (QStringList{u"visible=0"_s, u"file"_s, u"hash"_s, u"merge=0"_s, u"staged=0"_s}));
    EXPECT_FALSE(model.isDiffPaneVisible());
    EXPECT_FALSE(model.selectedDiffFile());
    EXPECT_FALSE(model.diffSourceCommitHash());
    EXPECT_FALSE(model.diffSourceIsMerge());
    EXPECT_FALSE(model.diffSourceIsStaged());
}

TEST(WorkspaceViewModel, PathsInTheLogArePrivate)
{
    RecordingLogSink log;
    WorkspaceViewModel model;
    model.showDiff(fileAt(u"secret/plan.txt"_s), u"0123456789"_s, false, false);
    // value(0) gives an empty string when nothing was logged, so a missing line fails the
    // startsWith check instead of reading out of range.
    const QString line = log.lines(u"ui"_s).value(0);
    EXPECT_FALSE(line.contains(u"secret"_s)) << qPrintable(line);
    EXPECT_TRUE(line.startsWith(u"Showing diff for <private>"_s)) << qPrintable(line);
}

TEST(DiffDetailViewModel, HasNoRepositoryUntilTheTabSetsIt)
{
    auto git = std::make_shared<FakeGitService>();
    DiffDetailViewModel model(git);
    EXPECT_FALSE(model.repo());
    EXPECT_EQ(model.service(), git);
    model.setRepo(repoAt(u"/r"_s));
    EXPECT_EQ(model.repo()->path, u"/r"_s);
    // Setting the repository leaves no git call waiting.
    EXPECT_EQ(git->pendingCount(), 0);
}

} // namespace
