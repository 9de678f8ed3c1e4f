/*
 * Tests the two file lists of the changes pane: their rows, selection, menus, diffs and drawing.
 * The fixture joins a stage to a real view model, a workspace and a fake git service whose held
 * calls show what a click requested. Tests put files into the model, act through mouse, keyboard
 * or perform(), and compare the stage's state with the view's own selection, the workspace, the
 * toasts or rendered pixels. Calls left pending are failed and the scheduler settled before the
 * model dies. Separate tests render full pictures and run Qt's model tester over StageListModel.
 */
#include "Views/Changes/ChangesPaneStage.h"

#include "Services/UsageAnalytics.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/CapsuleButton.h"
#include "Views/Changes/ChangesPane.h"
#include "Views/Changes/StageFileRowDelegate.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Workspace/BranchDiffStatView.h"

#include "support/DrawnTexts.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The letter goes into both the status and the displayed status. Id and path are separate, since
// the same path can be listed on both sides.
FileChange modifiedSide(const QString &id, const QString &path, TrackedStatus letter = TrackedStatus::modified)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    file.displayStatus = letter;
    return file;
}

FileChange unstaged(const QString &path) { return modifiedSide(path, path); }
// The prefix keeps the two sides apart: a.c has the id "a.c" when unstaged and "staged:a.c" when
// staged.
FileChange staged(const QString &path) { return modifiedSide(u"staged:"_s + path, path); }

class ChangesPaneStageTest : public testing::Test
{
protected:
    ChangesPaneStageTest() { model.setToastManager(&toasts); }
    ~ChangesPaneStageTest() override
    {
        // Fails the calls a test left held and runs what waited for them, while the model and the
        // stage still exist.
        git.failPending();
        ManualScheduler::settle();
    }

    void build()
    {
        stage = std::make_unique<ChangesPaneStage>(&model, &workspace, [] { return true; });
        WindowTheme::attach(stage.get(), &theme.engine());
        stage->resize(340, 420);
        stage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.get()));
    }

    // Reads top-level rows only: in tree mode src/app/main.c contributes just "src". A role
    // without a value gives an empty string.
    QStringList rowTexts(bool staged, int role) const
    {
        QStringList out;
        StageListModel *rows = stage->listModel(staged);
        for (int row = 0; row < rows->rowCount(); ++row)
            out.append(rows->index(row, 0).data(role).toString());
        return out;
    }

    QRect rowRect(bool staged, const QString &id) const
    {
        // The rectangle is in viewport coordinates and is not valid for a row the view does not
        // lay out, such as a file in a closed folder.
        return stage->list(staged)->visualRect(stage->listModel(staged)->indexOfFile(id));
    }

    void click(bool staged, const QString &id, Qt::KeyboardModifiers modifiers = {})
    {
        // Aims near the left end of the row, away from the hover button, so that the click selects
        // instead of staging.
        QTest::mouseClick(stage->list(staged)->viewport(), Qt::LeftButton, modifiers, rowRect(staged, id).topLeft() + QPoint(30, 4));
    }

    // Being static, it can serve the member initializer below, which gives the repository its path
    // before the model is built from it.
    static RepoEntry repoAt(const QString &path)
    {
        RepoEntry entry;
        entry.path = path;
        return entry;
    }

    // Each member is declared after those it is built from. The toast manager also precedes the
    // model that points to it, and the stage comes last, so destruction starts with the stage.
    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo = repoAt(folder.path());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    TestThemeEngine theme;
    ChangesPaneViewModel model{gitService, repo};
    WorkspaceViewModel workspace;
    std::unique_ptr<ChangesPaneStage> stage;
};

} // namespace

TEST_F(ChangesPaneStageTest, FlatRowsCarryIdentifiersAndTreeRowsNone)
{
    model.setUnstagedFiles({unstaged(u"src/app/main.c"_s), unstaged(u"lib/main.c"_s), unstaged(u"README"_s)});
    build();
    EXPECT_EQ(stage->list(false)->objectName(), u"changes-pane.unstaged-list"_s);
    EXPECT_EQ(stage->list(true)->objectName(), u"changes-pane.staged-list"_s);
    EXPECT_EQ(rowTexts(false, StageListModel::IdentifierRole),
              (QStringList{u"changes-pane.file.src/app/main.c"_s, u"changes-pane.file.lib/main.c"_s, u"changes-pane.file.README"_s}));
    // Two files of one name are told apart.
    EXPECT_EQ(rowTexts(false, Qt::DisplayRole), (QStringList{u"app/main.c"_s, u"lib/main.c"_s, u"README"_s}));
    EXPECT_EQ(stage->title(false)->text(), u"Unstaged (3)"_s);
    EXPECT_EQ(stage->title(true)->text(), u"Staged (0)"_s);

    model.setDisplayMode(ChangesDisplayMode::tree);
    // Three top-level rows are left: two folders and README. README is a file, yet it has no
    // identifier in tree mode either.
    EXPECT_EQ(rowTexts(false, StageListModel::IdentifierRole), (QStringList{QString(), QString(), QString()}));
    // Folders come before files, and each group is sorted by name.
    EXPECT_EQ(rowTexts(false, Qt::DisplayRole), (QStringList{u"lib"_s, u"src"_s, u"README"_s}));
}

// A name with a line break reads whole on its one row, in the list and in the tree, and the row
// stages that very file.
TEST_F(ChangesPaneStageTest, ANameWithALineBreakReadsWholeAndActsOnItsOwnFile)
{
    git.hold(u"stage"_s);
    // A rename brings two names into one row: the new path has a tab in its folder, the old one a
    // line break.
    FileChange renamed = unstaged(u"tab\tdir/b.txt"_s);
    renamed.originalPath = u"old\nb.txt"_s;
    renamed.status = FileStatusKind::tracked(TrackedStatus::renamed, TrackedStatus::unmodified);
    renamed.displayStatus = TrackedStatus::renamed;
    model.setUnstagedFiles({unstaged(u"new\nline.txt"_s), unstaged(u"new"_s), renamed});
    build();
    EXPECT_EQ(rowTexts(false, Qt::DisplayRole), (QStringList{u"new\\nline.txt"_s, u"new"_s, u"b.txt"_s}));
    // Collects what is really painted, since the old name of a rename is drawn by the delegate and
    // is not part of the display text.
    const QStringList drawn = drawnTexts(*stage->list(false)->viewport());
    for (const QString &text : {u"new\\nline.txt"_s, u"old\\nb.txt \u2192"_s})
        EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not among " << drawn.join(u" | "_s).toStdString();
    // "line.txt" as a text of its own would mean that the name was split at the line break.
    EXPECT_FALSE(drawn.contains(u"line.txt"_s));
    saveLightAndDarkScreenshots(*stage, u"changes-stage-line-break"_s, QSize(340, 300));

    stage->perform(StageRowAction::stage, *stage->listModel(false)->fileAt(stage->listModel(false)->index(0, 0)));
    ASSERT_EQ(git.heldCount(u"stage"_s), 1);
    // The escaped form is for the eye only; git must get the path with its real line break, or it
    // would look for another file.
    EXPECT_EQ(git.heldCall(u"stage"_s, 0).arguments.value(1), u"new\nline.txt"_s);

    model.setDisplayMode(ChangesDisplayMode::tree);
    EXPECT_EQ(rowTexts(false, Qt::DisplayRole), (QStringList{u"tab\\tdir"_s, u"new"_s, u"new\\nline.txt"_s}));
    EXPECT_TRUE(drawnTexts(*stage->list(false)->viewport()).contains(u"tab\\tdir"_s));
}

TEST_F(ChangesPaneStageTest, FoldersStartClosedAndCannotBeSelected)
{
    model.setUnstagedFiles({unstaged(u"src/a.c"_s), unstaged(u"src/b.c"_s)});
    // The mode is set before the stage exists, so the tree is what the stage first shows.
    model.setDisplayMode(ChangesDisplayMode::tree);
    build();
    QTreeView *list = stage->list(false);
    const QModelIndex folder = stage->listModel(false)->index(0, 0);
    ASSERT_TRUE(folder.data(StageListModel::IsFolderRole).toBool());
    EXPECT_FALSE(list->isExpanded(folder));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(folder).center());
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(model.selectedFiles().isEmpty());
    // An opened folder stays open when the lists are rebuilt.
    list->expand(folder);
    // Filtering and clearing the filter build the rows twice, with the folder opened by hand
    // before that.
    model.setSearchText(u"a"_s);
    model.setSearchText(QString());
    // The index is fetched anew because one taken before a rebuild need not be valid any more.
    EXPECT_TRUE(list->isExpanded(stage->listModel(false)->index(0, 0)));
}

TEST_F(ChangesPaneStageTest, ClicksSelectInOneListAtATimeAndSurviveRebuilds)
{
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    model.setStagedFiles({staged(u"a.c"_s)});
    build();
    click(false, u"a.c"_s);
    click(false, u"b.c"_s, Qt::ControlModifier);
    EXPECT_EQ(stage->state()->selectedUnstaged(), (QSet<QString>{u"a.c"_s, u"b.c"_s}));
    EXPECT_EQ(stage->bulkButton(false)->text(), u"Stage Selected"_s);
    // The button has its object name only while it means the whole list; with a selection the name
    // is empty, so a lookup by "stage-all" cannot hit the wrong action.
    EXPECT_EQ(stage->bulkButton(false)->objectName(), QString());

    model.setSearchActive(true);
    // The filter hides a.c for a moment, which must not drop it from the selection: both files are
    // selected again once the filter is cleared.
    model.setSearchText(u"b"_s);
    model.setSearchText(QString());
    EXPECT_EQ(stage->list(false)->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(stage->state()->selectedUnstaged().size(), 2);

    // Selecting in the staged list empties the other selection in the state and in the view, and
    // the bulk button goes back to acting on the whole list.
    click(true, u"staged:a.c"_s);
    EXPECT_TRUE(stage->state()->selectedUnstaged().isEmpty());
    EXPECT_TRUE(stage->list(false)->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(stage->bulkButton(false)->text(), u"Stage All"_s);
    EXPECT_EQ(stage->bulkButton(false)->objectName(), u"changes-pane.stage-all"_s);
}

namespace {

// Reads the selection the view shows. The tests compare it with the one kept in the state, as the
// two could drift apart.
QSet<QString> selectedIds(const QTreeView &list)
{
    QSet<QString> ids;
    for (const QModelIndex &index : list.selectionModel()->selectedRows())
        ids.insert(index.data(StageListModel::IdRole).toString());
    return ids;
}

QSet<QString> idsOf(const QList<FileChange> &files)
{
    QSet<QString> ids;
    for (const FileChange &file : files)
        ids.insert(file.id);
    return ids;
}

} // namespace

// A selection model compares every range it is given with every other: Select All, a Shift+click
// over the whole list and a rebuild that keeps the selection reach it as one range, not one range
// per row.
TEST_F(ChangesPaneStageTest, AWholeListIsSelectedAsOneRangeAndStaysOneAcrossRebuilds)
{
    // Index 0 holds the unstaged files and index 1 the staged ones, matching the bool used as the
    // side.
    QList<FileChange> files[2];
    for (int i = 0; i < 60; ++i) {
        // Two digits with a leading zero, f00.c to f59.c, make the order by name the same as the
        // order by number, so first() and last() are the top and bottom rows.
        const QString path = u"f%1.c"_s.arg(i, 2, 10, QChar(u'0'));
        files[0].append(unstaged(path));
        files[1].append(staged(path));
    }
    model.setUnstagedFiles(files[0]);
    model.setStagedFiles(files[1]);
    model.setSearchActive(true);
    build();
    for (const bool side : {false, true}) {
        SCOPED_TRACE(side ? "staged" : "unstaged");
        const QList<FileChange> &mine = files[side ? 1 : 0];
        const QSet<QString> all = idsOf(mine);
        QTreeView *list = stage->list(side);
        click(side, mine.first().id);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(stage->state()->selection(side), all);
        // Counts ranges and not rows: 60 selected rows must still be a single range.
        EXPECT_EQ(list->selectionModel()->selection().size(), 1);
        EXPECT_EQ(selectedIds(*list), all);

        // A refresh, or a keystroke in the filter, builds the rows anew.
        model.setSearchText(u"f"_s);
        // Every name contains "f", so the filter rebuilds the rows without hiding one, and the
        // selection has to come back as one range.
        EXPECT_EQ(list->selectionModel()->selection().size(), 1);
        EXPECT_EQ(selectedIds(*list), all);
        EXPECT_EQ(stage->state()->selection(side), all);
        model.setSearchText(QString());

        list->scrollToTop();
        click(side, mine.first().id);
        EXPECT_EQ(stage->state()->selection(side), QSet<QString>{mine.first().id});
        // The click goes to the last row's place in the viewport, so the row has to be scrolled
        // into sight first. The shift-click then extends from the first row, clicked just before.
        list->scrollToBottom();
        click(side, mine.last().id, Qt::ShiftModifier);
        EXPECT_EQ(stage->state()->selection(side), all);
        EXPECT_EQ(list->selectionModel()->selection().size(), 1);
    }
}

// Rows differ in height: a change of selection that asked where a selected range ends would have
// the list measure every row above that end, the whole list for Select All.
TEST_F(ChangesPaneStageTest, SelectAllMeasuresOnlyTheRowsInSight)
{
    // Stands in for the real delegate and counts how often the view asks for a row's height. The
    // counter is mutable because sizeHint() is const.
    struct CountingDelegate : QStyledItemDelegate
    {
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
        {
            ++measured;
            return {100, 20};
        }
        mutable int measured = 0;
    };
    QList<FileChange> files;
    for (int i = 0; i < 3000; ++i)
        files.append(unstaged(u"f%1.c"_s.arg(i)));
    model.setUnstagedFiles(files);
    build();
    QTreeView *list = stage->list(false);
    CountingDelegate counting;
    list->setItemDelegate(&counting);
    // Lays the list out anew, so that heights measured by the previous delegate are not reused.
    list->doItemsLayout();
    QCoreApplication::processEvents();
    click(false, files.first().id);
    // Reset after the layout and the first click, so what is counted belongs to Select All alone.
    counting.measured = 0;
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(stage->state()->selectedUnstaged().size(), 3000);
    // Rows are 20 pixels high in a stage of 420, so about twenty are in sight. The limit leaves
    // room for several passes over those, yet stays far below the 3000 that measuring the list
    // would take.
    EXPECT_LT(counting.measured, 200);
    // The view does not own its delegate, and this one is a local that dies before the stage does.
    list->setItemDelegate(nullptr);
}

// In a tree a run is consecutive files of one folder; a file left out of the selection splits its run.
TEST_F(ChangesPaneStageTest, ATreeSelectionIsOneRangePerRunOfFilesInAFolder)
{
    const QList<FileChange> files = {unstaged(u"a/1.c"_s), unstaged(u"a/2.c"_s), unstaged(u"a/3.c"_s),
                                     unstaged(u"b/1.c"_s), unstaged(u"b/2.c"_s), unstaged(u"x.c"_s),
                                     unstaged(u"y.c"_s)};
    model.setUnstagedFiles(files);
    model.setDisplayMode(ChangesDisplayMode::tree);
    model.setSearchActive(true);
    build();
    QTreeView *list = stage->list(false);
    // Select All reaches only rows that are laid out, so the folders must be open for their files
    // to be included.
    list->expandAll();
    click(false, u"x.c"_s);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(stage->state()->selectedUnstaged(), idsOf(files));

    // Every path has a dot, so the rebuild keeps all seven files and the ranges are formed anew
    // from the stored selection.
    model.setSearchText(u"."_s);
    // a's three files, b's two, and the two at the top.
    EXPECT_EQ(list->selectionModel()->selection().size(), 3);
    EXPECT_EQ(selectedIds(*list), idsOf(files));
    EXPECT_TRUE(list->isExpanded(stage->listModel(false)->index(0, 0)));

    const QSet<QString> some = {u"a/1.c"_s, u"a/3.c"_s, u"b/1.c"_s, u"b/2.c"_s, u"y.c"_s};
    // gone.c matches no row and must simply be left out of the view's selection. Without a/2.c,
    // folder a splits into two ranges; b's two files form the third and y.c the fourth.
    stage->state()->setSelection(false, some + QSet<QString>{u"gone.c"_s});
    EXPECT_EQ(list->selectionModel()->selection().size(), 4);
    EXPECT_EQ(selectedIds(*list), some);
    // Another rebuild has to arrive at the same four ranges.
    model.setSearchText(QString());
    EXPECT_EQ(list->selectionModel()->selection().size(), 4);
    EXPECT_EQ(selectedIds(*list), some);
}

// A file with changes on both sides: each row opens its own side.
TEST_F(ChangesPaneStageTest, APartlyStagedFileShowsTheSideItWasClickedIn)
{
    model.setUnstagedFiles({unstaged(u"m.c"_s)});
    model.setStagedFiles({staged(u"m.c"_s)});
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    pane.resize(340, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto *stagePane = pane.findChild<ChangesPaneStage *>();
    // The fixture's click() works on its own stage, which this test never builds, so the same
    // click is made on the stage inside the pane.
    const auto clickRow = [&](bool staged, const QString &id) {
        QTreeView *list = stagePane->list(staged);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(stagePane->listModel(staged)->indexOfFile(id)).topLeft() + QPoint(30, 4));
    };
    // The diff pane opens with the unstaged side; the click in the other list must then switch the
    // side, although the path is the same.
    clickRow(false, u"m.c"_s);
    ASSERT_TRUE(workspace.isDiffPaneVisible());
    EXPECT_FALSE(workspace.diffSourceIsStaged());
    clickRow(true, u"staged:m.c"_s);
    EXPECT_TRUE(workspace.diffSourceIsStaged());
}

// The diff pane may be behind the disk: a click on the file it shows reads it again. A click on
// any other file, or on the other side of the shown one, loads through the selection instead.
TEST_F(ChangesPaneStageTest, AClickOnTheShownFileReadsItAgain)
{
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    model.setStagedFiles({staged(u"a.c"_s)});
    // The last argument tells whether the staged side is shown; here the pane starts out with the
    // unstaged a.c.
    workspace.showDiff(unstaged(u"a.c"_s), std::nullopt, false, false);
    build();
    // Created after build(), so that requests made while the stage was set up are not counted.
    QSignalSpy reloads(&workspace, &WorkspaceViewModel::diffReloadRequested);
    // The second click changes no selection and still has to ask for a reload, so the request
    // cannot hang on a selection change alone.
    click(false, u"a.c"_s);
    EXPECT_EQ(reloads.count(), 1);
    click(false, u"a.c"_s);
    EXPECT_EQ(reloads.count(), 2);
    // The same path on the other side, and then another file: neither may raise the count above 2.
    click(true, u"staged:a.c"_s);
    click(false, u"b.c"_s);
    EXPECT_EQ(reloads.count(), 2);
}

// Closing the diff leaves the file selected: a click on it, single or double, opens its diff
// again, though the selection does not change.
TEST_F(ChangesPaneStageTest, AClickOnTheSelectedFileOpensItsClosedDiffAgain)
{
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    pane.resize(340, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto *stagePane = pane.findChild<ChangesPaneStage *>();
    QTreeView *list = stagePane->list(false);
    // Computed once and reused; the list is not rebuilt in this test, so the row stays in place.
    const QPoint onA = list->visualRect(stagePane->listModel(false)->indexOfFile(u"a.c"_s)).topLeft() + QPoint(30, 4);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onA);
    ASSERT_TRUE(workspace.isDiffPaneVisible());

    for (bool twice : {false, true}) {
        workspace.closeDiffPane();
        // The precondition of the case: closing the pane keeps a.c selected, so the next click
        // brings no selection change that could open the diff.
        EXPECT_EQ(stagePane->state()->selectedUnstaged(), QSet<QString>{u"a.c"_s});
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onA);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onA);
        ASSERT_TRUE(workspace.isDiffPaneVisible()) << (twice ? "double click" : "click");
        EXPECT_EQ(workspace.selectedDiffFile(), unstaged(u"a.c"_s));
        EXPECT_FALSE(workspace.diffSourceIsStaged());
    }

    // With two files selected the diff shows the last by path; a click that leaves them both
    // selected changes nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(stagePane->listModel(false)->indexOfFile(u"b.c"_s)).topLeft() + QPoint(30, 4));
    // Ctrl adds b.c to the selected a.c, and of the two paths b.c sorts last.
    EXPECT_EQ(workspace.selectedDiffFile(), unstaged(u"b.c"_s));
}

// A shown file that moved to the staged list is shown and selected there; only the row of the
// side the pane shows is lit, also for a file with changes on both sides.
TEST_F(ChangesPaneStageTest, TheShownFileIsSelectedAndLitOnTheSideThePaneShows)
{
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"m.c"_s)});
    model.setStagedFiles({staged(u"m.c"_s)});
    build();
    click(false, u"a.c"_s);
    workspace.showDiff(unstaged(u"a.c"_s), std::nullopt, false, false);

    // Staged: the lists change, and the workspace shows the staged side.
    model.setUnstagedFiles({unstaged(u"m.c"_s)});
    model.setStagedFiles({staged(u"m.c"_s), staged(u"a.c"_s)});
    workspace.showDiff(staged(u"a.c"_s), std::nullopt, false, true);
    ManualScheduler::settle();
    // The selection moves along with the file and takes the id of the staged side; nothing stays
    // selected where the file came from.
    EXPECT_EQ(stage->state()->selectedStaged(), QSet<QString>{u"staged:a.c"_s});
    EXPECT_TRUE(stage->state()->selectedUnstaged().isEmpty());
    EXPECT_TRUE(stage->fileRow(staged(u"a.c"_s), true, std::nullopt).isShowingDiff);
    saveLightAndDarkScreenshots(*stage, u"changes-stage-shown-staged"_s, QSize(340, 420));

    // m.c is listed on both sides, so a row lit by its path alone would show up twice; the staged
    // row must stay dark.
    workspace.showDiff(unstaged(u"m.c"_s), std::nullopt, false, false);
    ManualScheduler::settle();
    EXPECT_TRUE(stage->fileRow(unstaged(u"m.c"_s), false, std::nullopt).isShowingDiff);
    EXPECT_FALSE(stage->fileRow(staged(u"m.c"_s), true, std::nullopt).isShowingDiff);
    EXPECT_EQ(stage->state()->selectedUnstaged(), QSet<QString>{u"m.c"_s});
    saveLightAndDarkScreenshots(*stage, u"changes-stage-shown-one-side"_s, QSize(340, 420));
}

// A stage that waits in the queue leaves its rows where git has them, marked, without a button.
TEST_F(ChangesPaneStageTest, RowsWaitingForTheirStageStayAndSaySo)
{
    // Holding stageAll keeps the rows waiting for the rest of the test. Holding stage makes a
    // request from the click at the end countable.
    git.hold(u"stageAll"_s);
    git.hold(u"stage"_s);
    FileChange fresh;
    fresh.id = fresh.path = u"new.txt"_s;
    fresh.status = FileStatusKind::untracked();
    model.setUnstagedFiles({unstaged(u"a.c"_s), fresh});
    build();
    model.stageAll();
    // Neither title counts ahead: the numbers follow git, which has staged nothing yet.
    EXPECT_EQ(stage->title(true)->text(), u"Staged (0)"_s);
    EXPECT_EQ(stage->title(false)->text(), u"Unstaged (2)"_s);
    const StageFileRowView row = stage->fileRow(fresh, false, std::nullopt);
    EXPECT_TRUE(row.isWaiting);
    EXPECT_EQ(row.waitingText(), u"Staging\u2026"_s);
    saveLightAndDarkScreenshots(*stage, u"changes-stage-waiting"_s, QSize(340, 420));

    // The row's stage button is gone meanwhile: a click on its place queues nothing more.
    QTreeView *list = stage->list(false);
    const QModelIndex index = stage->listModel(false)->indexOfFile(fresh.id);
    // The delegate derives the button's place from the row's rectangle, so that is the part of the
    // option filled in here.
    QStyleOptionViewItem option;
    option.rect = list->visualRect(index);
    auto *delegate = static_cast<StageFileRowDelegate *>(list->itemDelegate());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      delegate->stageButtonRect(option, stage->fileRow(fresh, false, std::nullopt)).center());
    EXPECT_EQ(git.heldCount(u"stage"_s), 0);
}

TEST_F(ChangesPaneStageTest, RowsAreLaidOutAgainInTheThemesNewFontSize)
{
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    build();
    const int before = rowRect(false, u"a.c"_s).height();
    // Changing the offset on a shown stage means that row heights already laid out have to be
    // measured again.
    theme->setFontSizeOffset(8);
    const QRect first = rowRect(false, u"a.c"_s);
    EXPECT_GT(first.height(), before);
    // The next row starts below the taller one: no row is drawn over another.
    EXPECT_GT(rowRect(false, u"b.c"_s).top(), first.bottom());
    theme->setFontSizeOffset(0);
    // Going back to offset 0 must restore the first height, which shows that heights do not merely
    // grow.
    EXPECT_EQ(rowRect(false, u"a.c"_s).height(), before);
}

TEST_F(ChangesPaneStageTest, TheHoverButtonStagesTheRowWithoutSelectingIt)
{
    git.hold(u"stage"_s);
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    build();
    QTreeView *list = stage->list(false);
    const QModelIndex row = stage->listModel(false)->indexOfFile(u"b.c"_s);
    QStyleOptionViewItem option;
    option.rect = list->visualRect(row);
    auto *delegate = static_cast<StageFileRowDelegate *>(list->itemDelegate());
    // Asks the delegate for the button's place instead of assuming one, so the test follows a
    // change in the row's layout.
    const QPoint button = delegate->stageButtonRect(option, stage->fileRow(unstaged(u"b.c"_s), false, std::nullopt)).center();
    // The button appears on hover, so the mouse has to be over it before the click; its opacity
    // must already be full at that point.
    QTest::mouseMove(list->viewport(), button);
    EXPECT_EQ(stage->stageButtonOpacity(row), 1.0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(git.heldCount(u"stage"_s), 1);
    EXPECT_EQ(git.heldCall(u"stage"_s, 0).arguments.value(1), u"b.c"_s);
    // The click is taken by the button and must not reach the selection, or staging a row would
    // also open it.
    EXPECT_TRUE(stage->state()->selectedUnstaged().isEmpty());
}

TEST_F(ChangesPaneStageTest, WhileDiscardingAllOnlyThePlaceholderShows)
{
    git.hold(u"discardChanges"_s);
    model.setUnstagedFiles({unstaged(u"a.c"_s)});
    build();
    // Selected before the discard starts, to show at the end that hiding the lists does not clear
    // the selection.
    stage->state()->setSelection(false, {u"a.c"_s});
    // The held call keeps the discard running, so the placeholder stays up while it is checked.
    model.discardAll();
    ASSERT_TRUE(model.isDiscardingAll());
    EXPECT_TRUE(stage->isShowingDiscardPlaceholder());
    EXPECT_FALSE(stage->list(false)->isVisible());
    EXPECT_EQ(stage->findChild<QLabel *>(u"changes-pane.discarding-label"_s)->text(), u"Discarding all changes\u2026"_s);
    EXPECT_EQ(stage->state()->selectedUnstaged(), QSet<QString>{u"a.c"_s});
}

TEST_F(ChangesPaneStageTest, CopyPathPutsTheRelativePathOnTheClipboard)
{
    auto usage = std::make_shared<RecordingUsageAnalyticsClient>();
    // Replaces the process-wide analytics client with a recording one; the reset at the end keeps
    // it from reaching later tests.
    initializeUsageAnalytics(u"tests"_s, usage);
    build();
    stage->perform(StageRowAction::copyPath, unstaged(u"src/app/main.c"_s));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"src/app/main.c"_s);
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"file.copyPath {result=success}"_s});
    // A successful copy is silent: no toast is raised.
    EXPECT_TRUE(toasts.toasts().isEmpty());
    resetUsageAnalyticsForTesting();
}

namespace {

struct OpenCase
{
    std::string name;
    QString file;
    bool opened;
};

void PrintTo(const OpenCase &row, std::ostream *os) { *os << row.name; }

// Fills the temporary folder with real files, since the decision to open one depends on what is
// found on disk and not on the FileChange.
class ChangesPaneStageOpen : public ChangesPaneStageTest, public testing::WithParamInterface<OpenCase>
{
protected:
    void SetUp() override
    {
        const QString root = folder.path();
        // Writes one file and, where asked, adds execute permission for its owner to the
        // permissions it already has.
        const auto write = [&](const QString &name, const QByteArray &bytes, bool executable) {
            QFile file(root + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            if (executable)
                file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        };
        // Not executable and still expected to be refused, so the missing permission must not be
        // enough to let a desktop entry through.
        write(u"launch.desktop"_s, "[Desktop Entry]\nType=Application\nName=x\nExec=true\n", false);
        write(u"notes.txt"_s, "hello\n", false);
        // The opposite case: the script is executable and yet expected to open, as a text to be
        // edited.
        write(u"run.sh"_s, "#!/bin/sh\necho hi\n", true);
        // A real program: the system's own "true".
        QFile program(u"/bin/true"_s);
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        write(u"tool"_s, program.readAll(), true);
        // The smallest PNG: signature and an empty image header.
        write(u"picture.png"_s, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"), false);
    }
};

} // namespace

TEST_P(ChangesPaneStageOpen, HandsOnlyDocumentsToTheDesktop)
{
    build();
    QList<QUrl> opened;
    // Takes the place of the desktop: it records the address and reports success, so no program is
    // started by the test.
    stage->setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    stage->perform(StageRowAction::openInDefaultEditor, unstaged(GetParam().file));
    if (GetParam().opened) {
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path() + u'/' + GetParam().file)});
        EXPECT_TRUE(toasts.toasts().isEmpty());
    } else {
        // A refusal must come before the opener is called; a warning after the file was handed
        // over would be too late.
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(toasts.toasts().size(), 1);
        EXPECT_EQ(toasts.toasts().first().message, u"Could not open file in default editor"_s);
        EXPECT_EQ(toasts.toasts().first().type, ToastType::warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ChangesPaneStageOpen,
                         testing::Values(OpenCase{"desktop_entry", u"launch.desktop"_s, false},
                                         OpenCase{"program", u"tool"_s, false},
                                         OpenCase{"shell_script", u"run.sh"_s, true},
                                         OpenCase{"text", u"notes.txt"_s, true},
                                         OpenCase{"image", u"picture.png"_s, true}),
                         [](const testing::TestParamInfo<OpenCase> &info) { return info.param.name; });

TEST_F(ChangesPaneStageTest, AFailedRevealSaysSo)
{
    build();
    QList<QUrl> opened;
    // Returning false plays a desktop that could not open the address.
    stage->setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return false;
    });
    stage->perform(StageRowAction::revealInFileManager, unstaged(u"src/a.c"_s));
    // What is opened is the folder holding the file: src/a.c leads to src below the repository.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path() + u"/src"_s)});
    ASSERT_EQ(toasts.toasts().size(), 1);
    EXPECT_EQ(toasts.toasts().first().message, u"Could not reveal file in File Manager"_s);
}

TEST_F(ChangesPaneStageTest, TheRowMenuCarriesOutTheChosenAction)
{
    git.hold(u"stageFiles"_s);
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s), unstaged(u"c.c"_s)});
    build();
    click(false, u"a.c"_s);
    click(false, u"c.c"_s, Qt::ControlModifier);
    QStringList titles;
    QObject::connect(stage.get(), &ChangesPaneStage::contextMenuAboutToShow, stage.get(), [&](QMenu *menu) {
        // Notes the titles, with "-" for a separator, and triggers the first entry while the
        // signal is being delivered. The close is queued, so it runs after this handler has
        // returned.
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? u"-"_s : action->text());
        menu->actions().first()->trigger();
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    // The menu is opened on c.c, one of the two selected rows, so its entry covers the whole
    // selection and not just the row under the mouse.
    const QRect row = rowRect(false, u"c.c"_s);
    Q_EMIT stage->list(false)->customContextMenuRequested(row.topLeft() + QPoint(30, 4));
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first(), u"Stage Selected (2)"_s);
    ASSERT_EQ(git.heldCount(u"stageFiles"_s), 1);
    // The fake records the paths joined by a comma; b.c lies between the selected rows and must
    // not be among them.
    EXPECT_EQ(git.heldCall(u"stageFiles"_s, 0).arguments.value(1), u"a.c,c.c"_s);
}

TEST(ChangesPaneStageRender, RendersRowsOfEveryKind)
{
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    repo.path = u"/r"_s;
    TestThemeEngine theme;
    ChangesPaneViewModel model(gitService, repo);
    WorkspaceViewModel workspace;
    // Gathers the kinds of rows in one picture: a rename, a conflict, an untracked file with a
    // long name, a deletion, an addition and plain changes, together with a shown diff and a
    // selection.
    FileChange renamed = modifiedSide(u"staged:src/parser/PathReader.cpp"_s, u"src/parser/PathReader.cpp"_s, TrackedStatus::renamed);
    renamed.originalPath = u"src/PathScanner.cpp"_s;
    FileChange conflict;
    conflict.id = conflict.path = u"src/merge/Conflict.h"_s;
    conflict.status = FileStatusKind::unmerged(ConflictType::bothModified);
    FileChange fresh;
    fresh.id = fresh.path = u"docs/a-very-long-file-name-that-will-need-eliding-in-the-middle.md"_s;
    fresh.status = FileStatusKind::untracked();
    model.setUnstagedFiles({unstaged(u"src/main.c"_s), conflict, fresh, modifiedSide(u"old.txt"_s, u"old.txt"_s, TrackedStatus::deleted)});
    model.setStagedFiles({renamed, modifiedSide(u"staged:src/new.c"_s, u"src/new.c"_s, TrackedStatus::added), staged(u"src/main.c"_s)});
    workspace.showDiff(unstaged(u"src/main.c"_s), std::nullopt, false, false);
    ChangesPaneStage stage(&model, &workspace, [] { return true; });
    WindowTheme::attach(&stage, &theme.engine());
    stage.resize(340, 420);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    stage.state()->setSelection(true, {renamed.id, u"staged:src/new.c"_s});
    QTreeView *list = stage.list(false);
    // Hovers the row with the long name, so that the picture shows the hover button beside an
    // elided name.
    QTest::mouseMove(list->viewport(), list->visualRect(stage.listModel(false)->indexOfFile(fresh.id)).center());
    saveLightAndDarkScreenshots(stage, u"changes-stage"_s, QSize(340, 420));
    model.setDisplayMode(ChangesDisplayMode::tree);
    stage.list(false)->expandAll();
    saveScreenshot(stage, u"changes-stage-tree-dark"_s);
    // There is no fixture here to clean up, so pending calls are ended by hand before the locals
    // go out of scope.
    git.failPending();
    ManualScheduler::settle();
}

// The lowest pixel row of a rectangle that holds anything but the background.
int lowestInk(const QImage &image, const QRect &area, const QColor &background)
{
    for (int y = area.bottom(); y >= area.top(); --y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::max({std::abs(pixel.red() - background.red()), std::abs(pixel.green() - background.green()),
                          std::abs(pixel.blue() - background.blue())}) > 40)
                return y;
        }
    }
    return area.top() - 1;
}

// The old name of a rename ("old_name.txt →") is drawn whole: its underscore reaches as far
// below the letters as the font draws it anywhere else.
TEST(ChangesPaneStageRender, ARenamesOldNameKeepsItsUnderscore)
{
    const QFont small = textStyleFont(TextStyle::caption2);
    int underscoreDepth = 0;
    {
        // Unclipped, on a roomy image: how far "_" goes below the bottom of "l".
        QImage reference(200, 60, QImage::Format_RGB32);
        reference.fill(Qt::white);
        QPainter painter(&reference);
        painter.setFont(small);
        painter.setPen(Qt::black);
        // Both characters share the baseline at 30 but stand far apart, so each can be measured in
        // its own part of the image.
        painter.drawText(QPointF(10, 30), u"l"_s);
        painter.drawText(QPointF(60, 30), u"_"_s);
        painter.end();
        underscoreDepth = lowestInk(reference, QRect(60, 0, 60, 60), Qt::white) -
                          lowestInk(reference, QRect(0, 0, 50, 60), Qt::white);
        // A font whose underscore did not reach below "l" would make the comparison at the end
        // pass for nothing.
        ASSERT_GT(underscoreDepth, 0);
    }

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        int lowest[2] = {0, 0};
        // The names differ only in the underscore and the space, so any difference in their lowest
        // ink comes from the underscore. Were "l" to end at row 20 and the underscore at 22, the
        // difference would have to be at least 2.
        const QString olds[2] = {u"old_name.txt"_s, u"old name.txt"_s};
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
            RepoEntry repo;
            repo.path = u"/r"_s;
            TestThemeEngine theme;
            ChangesPaneViewModel model(gitService, repo);
            WorkspaceViewModel workspace;
            FileChange renamed = modifiedSide(u"staged:new.txt"_s, u"new.txt"_s, TrackedStatus::renamed);
            renamed.originalPath = olds[i];
            model.setStagedFiles({renamed});
            ChangesPaneStage stage(&model, &workspace, [] { return true; });
            WindowTheme::attach(&stage, &theme.engine());
            setScheme(stage, scheme);
            stage.resize(340, 300);
            stage.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
            if (i == 0)
                saveScreenshot(stage, scheme == ColorScheme::dark ? u"changes-stage-rename-dark"_s
                                                                  : u"changes-stage-rename-light"_s);
            QTreeView *list = stage.list(true);
            const QRect row = list->visualRect(stage.listModel(true)->indexOfFile(renamed.id));
            ASSERT_TRUE(row.isValid());
            const QImage image = list->viewport()->grab().toImage();
            // Sampled inside the row near its right edge, so that the row's own colour is the
            // reference in either scheme.
            const QColor background = image.pixelColor(row.right() - 2, row.top() + 1);
            // The name column, left of where the hover button would be; and a row below, in case
            // the line spills over the row's edge.
            const QRect names(row.left() + 24, row.top(), row.width() / 2, row.height() + 4);
            // Cut to the image, because the four extra pixels below the row could lie outside it,
            // where no pixel can be read.
            lowest[i] = lowestInk(image, names.intersected(image.rect()), background);
            gitService->failPending();
            ManualScheduler::settle();
        }
        // A clipped underscore would end no lower than the letters and bring the difference below
        // the depth measured on the free image.
        EXPECT_GE(lowest[0] - lowest[1], underscoreDepth) << (scheme == ColorScheme::dark ? "dark" : "light");
    }
}

TEST(StageListModelTest, FlatAndTreeRowsPassTheModelTester)
{
    StageListModel rows;
    // Watches the model's signals and indexes through both rebuilds below; in Fatal mode an
    // inconsistency aborts the test run.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<FileChange> files = {unstaged(u"src/a/x.c"_s), unstaged(u"src/b.c"_s), unstaged(u"README"_s)};
    rows.setFlat(files, FileChange::disambiguatedDisplayNames(files));
    EXPECT_EQ(rows.rowCount(), 3);
    rows.setTree(FileTreeNode::buildTree(files));
    ASSERT_EQ(rows.rowCount(), 2);
    const QModelIndex src = rows.index(0, 0);
    EXPECT_EQ(src.data().toString(), u"src"_s);
    EXPECT_FALSE(rows.flags(src) & Qt::ItemIsSelectable);
    // src holds the folder a and the file b.c, so x.c sits one level deeper and src is its
    // grandparent.
    ASSERT_EQ(rows.rowCount(src), 2);
    const QModelIndex x = rows.indexOfFile(u"src/a/x.c"_s);
    EXPECT_EQ(x.parent().parent(), src);
    EXPECT_EQ(x.data(StageListModel::IdRole).toString(), u"src/a/x.c"_s);
    EXPECT_TRUE(rows.flags(x) & Qt::ItemIsSelectable);
}

TEST_F(ChangesPaneStageTest, TheStagedHeaderShowsTheStagedLineCountsOnlyWhenThereAreAny)
{
    build();
    auto *stat = stage->findChild<BranchDiffStatView *>(u"changes-pane.staged-stat"_s);
    ASSERT_NE(stat, nullptr);
    EXPECT_FALSE(stat->isVisible()) << "nothing staged";
    ASSERT_EQ(stage->findChildren<BranchDiffStatView *>().size(), 1) << "the unstaged header has none";

    FileDiff diff;
    diff.newPath = u"a.txt"_s;
    diff.additions = 12;
    diff.deletions = 3;
    // The fake looks up the line counts by path, so the diff is stored under the path of the
    // staged change below.
    git.fileDiffs.insert(u"a.txt"_s, diff);
    git.fileChanges = {staged(u"a.txt"_s)};
    // The task is kept in a local while the scheduler is settled by hand, which carries the
    // refresh to its end without waiting on a real clock.
    QCoro::Task<> refresh = model.refreshStatus();
    ManualScheduler::settle();
    ASSERT_EQ(model.stagedAdditions(), 12);
    EXPECT_TRUE(stat->isVisible());
    EXPECT_EQ(stat->additionsLabel()->text(), u"+12"_s);
    EXPECT_EQ(stat->deletionsLabel()->text(), u"-3"_s);
    // Between the title and the bulk button.
    QLabel *title = stage->findChild<QLabel *>(u"changes-pane.staged-title"_s);
    // The counts must begin to the right of the title's last pixel, so the two cannot overlap.
    EXPECT_GT(stat->x(), title->x() + title->width() - 1);

    // With 0 additions and still 3 deletions, a check that looked at additions alone would hide
    // the counts.
    diff.additions = 0;
    git.fileDiffs.insert(u"a.txt"_s, diff);
    QCoro::Task<> again = model.refreshStatus();
    ManualScheduler::settle();
    EXPECT_TRUE(stat->isVisible()) << "deletions alone still show";
    EXPECT_EQ(stat->additionsLabel()->text(), u"+0"_s);

    // Nothing is staged any more, so the counts have to disappear again after having been shown.
    git.fileChanges = {};
    QCoro::Task<> cleared = model.refreshStatus();
    ManualScheduler::settle();
    EXPECT_FALSE(stat->isVisible());
}

TEST_F(ChangesPaneStageTest, ScreenshotWithStagedCounts)
{
    FileDiff diff;
    diff.newPath = u"src/parser/Quoting.cpp"_s;
    diff.additions = 48;
    diff.deletions = 17;
    git.fileDiffs.insert(diff.newPath, diff);
    git.fileChanges = {staged(u"src/parser/Quoting.cpp"_s), unstaged(u"README.md"_s)};
    QCoro::Task<> refresh = model.refreshStatus();
    ManualScheduler::settle();
    // The model is refreshed before the stage exists, so the header must pick up the counts when
    // it is built. The stage is not shown here; the visibility checks below rely on the
    // screenshots having done that.
    stage = std::make_unique<ChangesPaneStage>(&model, &workspace, [] { return true; });
    WindowTheme::attach(stage.get(), &theme.engine());
    saveLightAndDarkScreenshots(*stage, u"changes-stage-staged-counts"_s, QSize(340, 300));
    // What the picture shows: the staged header's counts, whole, beside its title.
    auto *stat = stage->findChild<BranchDiffStatView *>();
    ASSERT_NE(stat, nullptr);
    EXPECT_TRUE(stat->isVisible());
    EXPECT_EQ(stat->additionsLabel()->text(), u"+48"_s);
    EXPECT_EQ(stat->deletionsLabel()->text(), u"-17"_s);
    for (QLabel *label : {stat->additionsLabel(), stat->deletionsLabel(), stage->title(true), stage->title(false)}) {
        EXPECT_TRUE(label->isVisible());
        // A label cuts its text when the text needs more width than its contents area offers; the
        // comparison finds that without looking at pixels.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << "cut: " << label->text().toStdString();
    }
}
