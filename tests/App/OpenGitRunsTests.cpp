#include "App/TovikApp.h"

#include <QtGui/QPalette>

#include "App/ProgramFixture.h"

#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/TempRepo.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What git runs when the program opens a repository, as git's own trace tells it.

namespace {

class OpenGitRuns : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        preferences->setValue(u"autoFetchInterval"_s, 0);
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        repo.commitAll(u"base"_s);
        // A modified file, a staged one and an untracked one.
        repo.write(u"a.txt"_s, "a changed\n");
        repo.write(u"b.txt"_s, "b changed\n");
        repo.git({u"add"_s, u"b.txt"_s});
        repo.write(u"new.txt"_s, "new\n");
    }

    TempRepo repo;
};

// The git commands of a GIT_TRACE file ("git status --porcelain=v2 ..."), in the order they began.
QStringList tracedCommands(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList commands;
    const QString marker = u"trace: built-in: "_s;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            commands.append(line.mid(at + marker.size()));
    }
    return commands;
}

} // namespace

// The changes pane, the graph's working changes' row and the history's banner all count the same
// working tree: an open reads it once.
TEST_F(OpenGitRuns, AnOpenRunsOneStatus)
{
    const QString trace = dir.filePath(u"trace"_s);
    const ScopedEnvironmentVariable tracing("GIT_TRACE", trace.toUtf8());
    start();
    app->appViewModel().openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return app->appViewModel().activeTab() != nullptr; }));
    WorkspaceTabState *tab = app->appViewModel().activeTab();
    const SidebarViewModel *sidebar = tab->sidebarViewModel();
    ASSERT_TRUE(serveEventsUntil([&] {
        return !sidebar->localBranches().isEmpty() && !sidebar->isLoading() && !sidebar->isLoadingDetails()
               && tab->repoGraphPaneViewModel()->wipUnstagedCount() > 0;
    }));
    settleGitWork();
    // Past the watcher's settling time: a change it saw would have asked for a refresh by now.
    QTest::qWait(int(3 * WorkspaceTabState::watchDebounceInterval * 1000));
    settleGitWork();

    const QStringList commands = tracedCommands(trace);
    const QStringList statuses = commands.filter(QRegularExpression(u"^git status\\b"_s));
    EXPECT_EQ(statuses.size(), 1) << commands.join(u'\n').toStdString();
    // Every pane got its share of the one answer.
    EXPECT_EQ(tab->changesPaneViewModel()->unstagedFiles().size(), 2);
    EXPECT_EQ(tab->changesPaneViewModel()->stagedFiles().size(), 1);
    EXPECT_EQ(tab->repoGraphPaneViewModel()->wipUnstagedCount(), 2);
    EXPECT_EQ(tab->repoGraphPaneViewModel()->wipStagedCount(), 1);
    EXPECT_EQ(tab->contentViewModel()->fileChanges().size(), 3);
}

// The watcher still reads the working tree again after a change made outside the program.
TEST_F(OpenGitRuns, AChangeOnDiskIsReadAgain)
{
    start();
    app->appViewModel().openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return app->appViewModel().activeTab() != nullptr; }));
    WorkspaceTabState *tab = app->appViewModel().activeTab();
    ASSERT_TRUE(serveEventsUntil([&] { return tab->contentViewModel()->fileChanges().size() == 3; }));

    repo.write(u"later.txt"_s, "later\n");
    ASSERT_TRUE(serveEventsUntil([&] { return tab->contentViewModel()->fileChanges().size() == 4; }));
    EXPECT_EQ(tab->changesPaneViewModel()->unstagedFiles().size(), 3);
    ASSERT_TRUE(serveEventsUntil([&] { return tab->repoGraphPaneViewModel()->wipUnstagedCount() == 3; }));
}
