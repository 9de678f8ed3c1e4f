/*
 * Checks that two changed files whose names read alike, one of them not valid UTF-8, stay separate
 * rows in the unstaged list. A real repository gets both files committed and then edited, and the
 * status read fills the model that the stage shows. Clicks go in through the list, and the outcome
 * is read back from the workspace's diff file, the model's selection, the list's selection and the
 * row data. Theme, view models and stage must exist before the first click.
 */
#include "Views/Changes/ChangesPaneStage.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/RawNames.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "lat\351\377.txt" is not UTF-8 and reads as the valid name beside it.
const QByteArray badName("lat\351\377.txt");
// Each of the two undecodable bytes in the raw name reads as one U+FFFD, hence two of them here.
const QString lookAlike = u"lat\uFFFD\uFFFD.txt"_s;


} // namespace

// Two changed files that show one name are two rows: a click selects the one clicked, and the
// diff shown is that file's; the other row stays unselected and unlit.
TEST(ChangesPaneUndecodableTwins, AClickSelectsOnlyTheRowClicked)
{
    TempRepo repo;
    // Written by its bytes, since a QString cannot carry this name unchanged.
    writeRaw(repo, badName, "mine\n");
    repo.write(lookAlike, "keep me\n");
    repo.commitAll(u"base"_s);
    writeRaw(repo, badName, "mine changed\n");
    repo.write(lookAlike, "precious edit\n");

    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    TestThemeEngine theme;
    ChangesPaneViewModel model{git, repo.entry()};
    WorkspaceViewModel workspace;
    QCoro::waitFor(model.refreshStatus());
    ASSERT_EQ(model.unstagedFiles().size(), 2);
    const FileChange first = model.unstagedFiles()[0];
    const FileChange second = model.unstagedFiles()[1];
    // The rest of the test tells the files apart by id, so equal ids would make it meaningless.
    ASSERT_NE(first.id, second.id);

    auto stage = std::make_unique<ChangesPaneStage>(&model, &workspace, [] { return true; });
    WindowTheme::attach(stage.get(), &theme.engine());
    stage->resize(360, 420);
    stage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.get()));
    QTreeView *list = stage->list(false);

    // Going back to the first row shows that a row once left can be selected again.
    for (const FileChange &clicked : {first, second, first}) {
        SCOPED_TRACE(clicked.id.toStdString());
        const QModelIndex index = stage->listModel(false)->indexOfFile(clicked.id);
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).topLeft() + QPoint(30, 4));
        // The diff file changes only as events are served, so it is awaited.
        ASSERT_TRUE(serveEventsUntil([&] { return workspace.selectedDiffFile() == clicked; }));
        // Let the list follow the shown file, as it does after every click.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(model.selectedFiles(), QSet<FileChange>{clicked});
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(*stage->listModel(false)->fileAt(rows[0]), clicked);
        const FileChange &other = clicked == first ? second : first;
        EXPECT_FALSE(stage->fileRow(other, false, std::nullopt).isShowingDiff);
        EXPECT_FALSE(stage->fileRow(other, false, std::nullopt).isInSelection);
        EXPECT_TRUE(stage->fileRow(clicked, false, std::nullopt).isShowingDiff);
    }
    // The stage goes before the remaining git work is waited out, so no widget is left to react to
    // it.
    stage.reset();
    settleGitWork();
}
