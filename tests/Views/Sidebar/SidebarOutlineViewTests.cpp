/*
 * Drives a real outline view with synthetic mouse events and menu triggers, then checks what
 * reaches the view model, the fake git service and the toasts. The fixture shows the view and
 * loads sample data, so rows have real positions to click. A git operation put on hold stays open
 * until the test finishes or fails it by its number, which makes the state in between visible.
 * Work runs through the manual scheduler, so a test settles it after each step before reading a
 * result.
 */
#include "Views/Sidebar/SidebarOutlineView.h"

#include "Models/GitServiceError.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Sidebar/SidebarRowDelegate.h"
#include "Views/Sidebar/TagDetailSheet.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/SidebarSamples.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Flattens a menu into one list in menu order, with "-" for a separator and "objectName text" for
// an entry, such as "tag-beta.checkout Checkout 'beta'". A single comparison then covers order,
// names, labels and separators.
QStringList actionNames(const QMenu &menu)
{
    QStringList names;
    for (const QAction *action : menu.actions())
        names.append(action->isSeparator() ? u"-"_s : action->objectName() + u' ' + action->text());
    return names;
}

class SidebarOutlineViewTest : public testing::Test
{
protected:
    SidebarOutlineViewTest() : git(std::make_shared<FakeGitService>()), sidebar(git, scheduler)
    {
        repo.path = u"/r"_s;
        git->branchEntries = sampleSidebarBranches();
        view = std::make_unique<SidebarOutlineView>(sidebar, &toasts);
        WindowTheme::attach(view.get(), &theme.engine());
        view->resize(280, 640);
        view->show();
        load();
    }
    ~SidebarOutlineViewTest() override
    {
        // The view goes first, so that the outcomes of the calls failed next reach the model with
        // no widget listening. Without the last settle those outcomes would still be waiting when
        // the members are destroyed.
        view.reset();
        git->failPending();
        ManualScheduler::settle();
    }

    // The default argument is evaluated at each call. load({}) stands for a repository without
    // tags, and a later load() brings the sample tags back.
    void load(const QList<TagEntry> &tags = sampleSidebarTags())
    {
        loadSidebar(sidebar, *git, repo, tags, sampleSidebarStashes(QDateTime::currentDateTimeUtc()), {u"old"_s});
    }

    void expand(SidebarTreeModel::Section section)
    {
        view->expand(view->treeModel()->sectionIndex(section));
    }

    // A row that is missing or out of layout gives an empty rect. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value; the id in the
    // message tells which row was meant.
    QPoint centerOf(const QString &id) const
    {
        const QRect rect = view->rowRect(id);
        EXPECT_FALSE(rect.isEmpty()) << id.toStdString();
        return rect.center();
    }

    // Looks the index up by id on each call, so it also works after a reload has rebuilt the tree.
    bool isOpen(const QString &id) const { return view->isExpanded(view->treeModel()->indexOfId(id)); }

    // The order of declaration matters: C++ initialises members from top to bottom, so git and
    // scheduler must stand before the toasts and the sidebar that are built from them.
    TestThemeEngine theme;
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel sidebar;
    RepoEntry repo;
    std::unique_ptr<SidebarOutlineView> view;
};

// One click selects a branch and starts the navigation to its commit; a double click checks it
// out. A remote row is checked out under its name without the remote, so
// "refs/remotes/origin/feature/x" becomes "feature/x".
TEST_F(SidebarOutlineViewTest, AClickSelectsAndADoubleClickChecksOut)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centerOf(u"refs/heads/feature/b"_s));
    EXPECT_EQ(sidebar.selectedBranchName(), u"feature/b"_s);
    EXPECT_TRUE(sidebar.isNavigatingToCommit());

    expand(SidebarTreeModel::Section::remote);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centerOf(u"refs/remotes/origin/feature/x"_s));
    ManualScheduler::settle();
    EXPECT_EQ(git->checkedOutBranches, QStringList{u"feature/x"_s}) << "created from the remote branch";

    // checkedOutBranches accumulates, so the list expected below holds the earlier checkout as
    // well, in order.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centerOf(u"refs/heads/feature/b"_s));
    ManualScheduler::settle();
    EXPECT_EQ(git->checkedOutBranches, (QStringList{u"feature/x"_s, u"feature/b"_s})) << "the full name";
}

TEST_F(SidebarOutlineViewTest, ALocalTagsPushButtonPushesOnceWithoutSelecting)
{
    expand(SidebarTreeModel::Section::tags);
    // Held before the click, so that the push stays open and the row's pushing state can be seen.
    git->hold(u"pushTag"_s);
    const QRect row = view->rowRect(u"tag."_s + sampleSidebarTags().at(0).id());
    // The button's place is computed from the row less 2 pixels at its right edge; a click aimed
    // with the full row's rect would be off by that much.
    const QPoint button = SidebarRowDelegate::trailingButtonRect(row.adjusted(0, 0, -2, 0)).center();
    QTest::mouseMove(view->viewport(), button);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button);
    ManualScheduler::settle();
    // Exactly one call: a press and release that each pushed would give two. It is an ASSERT
    // because the next line reads call 0.
    ASSERT_EQ(git->heldCount(u"pushTag"_s), 1);
    EXPECT_EQ(git->heldCall(u"pushTag"_s, 0).arguments, (QStringList{u"/r"_s, u"v1.0"_s, u"origin"_s}));
    EXPECT_TRUE(view->rowDelegate()->isPushing(u"v1.0"_s));
    EXPECT_EQ(sidebar.selectedBranchName(), std::nullopt);

    // No reload follows. The finished push alone must end the pushing state and turn the tag into
    // one that is on the remote.
    git->finish(u"pushTag"_s, 0);
    ManualScheduler::settle();
    EXPECT_FALSE(view->rowDelegate()->isPushing(u"v1.0"_s));
    EXPECT_TRUE(view->treeModel()->indexOfId(u"tag."_s + sampleSidebarTags().at(0).id())
                    .data(SidebarTreeModel::IsOnRemoteRole)
                    .toBool());
}

// Delete only records the tag as pending, to be confirmed elsewhere. With no repository loaded the
// same entry leaves nothing pending and raises a toast instead.
TEST_F(SidebarOutlineViewTest, TheTagMenuOffersItsFourActions)
{
    const TagEntry beta = sampleSidebarTags().at(1);
    // The unique_ptr deletes the menu at the end of the test, before the fixture destroys the
    // view. A QObject deleted ahead of its parent takes itself off the parent's list, so it is not
    // deleted twice.
    std::unique_ptr<QMenu> menu(view->makeTagMenu(beta, view.get()));
    EXPECT_EQ(actionNames(*menu), (QStringList{u"tag-beta.checkout Checkout 'beta'"_s,
                                               u"tag-beta.detail Show Detail 'beta'"_s, u"-"_s,
                                               u"tag-beta.push Push 'beta' to 'origin'"_s, u"-"_s,
                                               u"tag-beta.delete Delete 'beta'"_s}));
    menu->findChild<QAction *>(u"tag-beta.delete"_s)->trigger();
    ASSERT_TRUE(sidebar.pendingDeleteTag().has_value());
    EXPECT_EQ(sidebar.pendingDeleteTag()->name, u"beta"_s);

    // This model is never loaded, so it has no repository. It shares the toasts with the fixture,
    // so the count of one below also shows that the first half raised none.
    SidebarViewModel bare(git, scheduler);
    SidebarOutlineView other(bare, &toasts);
    std::unique_ptr<QMenu> bareMenu(other.makeTagMenu(beta, &other));
    bareMenu->findChild<QAction *>(u"tag-beta.delete"_s)->trigger();
    EXPECT_FALSE(bare.pendingDeleteTag().has_value());
    ASSERT_EQ(toasts.toasts().size(), 1);
    EXPECT_EQ(toasts.toasts().at(0).message, u"No repository loaded"_s);
}

TEST_F(SidebarOutlineViewTest, ShowDetailOpensTheSheetOnlyWithAText)
{
    const TagEntry beta = sampleSidebarTags().at(1);
    // One hold covers both requests. Held calls are numbered in the order they arrive and keep
    // their number once ended, so the failed request is 0 and the second is 1.
    git->hold(u"tagDetail"_s);
    view->showTagDetail(beta);
    ManualScheduler::settle();
    git->fail(u"tagDetail"_s, 0, GitServiceError::commandFailed(u"git"_s, u"fatal"_s));
    ManualScheduler::settle();
    EXPECT_EQ(view->tagDetailSheet(), nullptr);

    view->showTagDetail(beta);
    ManualScheduler::settle();
    git->finish(u"tagDetail"_s, 1, u"tag beta\nTagger: A <a@b>\n\n  Release notes"_s);
    ManualScheduler::settle();
    ASSERT_NE(view->tagDetailSheet(), nullptr);
    EXPECT_EQ(view->tagDetailSheet()->findChild<QLabel *>(u"tag-detail-sheet.title"_s)->text(), u"Tag: beta"_s);
    EXPECT_EQ(view->tagDetailSheet()->size(), QSize(500, 400));
    // The sheet is a window of its own; the application gives it the engine as it is shown.
    WindowTheme::attach(view->tagDetailSheet(), &theme.engine());
    saveLightAndDarkScreenshots(*view->tagDetailSheet(), u"tag-detail-sheet"_s, QSize(500, 400));
    QTest::keyClick(view->tagDetailSheet(), Qt::Key_Escape);
    // Accepts either outcome of closing: the sheet is already gone, or it still exists but is
    // hidden.
    EXPECT_FALSE(view->tagDetailSheet() && view->tagDetailSheet()->isVisible());
}

TEST_F(SidebarOutlineViewTest, TheStashMenuAppliesDropsOnlyOnRequestAndTheRowClickDoesNothing)
{
    expand(SidebarTreeModel::Section::stashes);
    const StashEntry stash = sampleSidebarStashes(QDateTime::currentDateTimeUtc()).at(1);
    std::unique_ptr<QMenu> menu(view->makeStashMenu(stash, view.get()));
    EXPECT_EQ(actionNames(*menu), (QStringList{u"stash-row.1.apply Apply"_s, u"stash-row.1.apply-and-drop Apply and Drop"_s,
                                               u"-"_s, u"stash-row.1.drop Drop"_s}));
    menu->findChild<QAction *>(u"stash-row.1.drop"_s)->trigger();
    // The menu was made from this very record, so the pending one equals it, dates included. The
    // row loaded by the fixture was built from an earlier reading of the clock.
    EXPECT_EQ(sidebar.pendingDropStash(), stash);
    EXPECT_EQ(git->droppedStashIndices, QList<int>());

    QSignalSpy menuClicks(view->rowDelegate(), &SidebarRowDelegate::stashMenuClicked);
    const QRect row = view->rowRect(u"stash."_s + stash.hash);
    // A quarter of the width left of the centre, well away from the trailing menu button: in a row
    // 240 pixels wide that is 120 - 60 = 60 pixels from the left.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center() - QPoint(row.width() / 4, 0));
    EXPECT_EQ(menuClicks.count(), 0);
    EXPECT_EQ(sidebar.selectedBranchName(), std::nullopt);
    for (QMenu *open : view->findChildren<QMenu *>())
        open->close();
}

// The stash dates ("5 min. ago") move on while the outline is shown: it repaints them when one
// would next read differently, and keeps no timer while hidden.
TEST_F(SidebarOutlineViewTest, StashDatesAreRepaintedWhenTheyWouldReadDifferently)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QDateTime now = start.addSecs(20);
    // The lambda captures now by reference, so assigning to it later moves the view's clock
    // without another setClock.
    view->setClock([&] { return now; });
    // Loaded again with dates counted from start. The fixture's stashes were dated by another
    // clock reading, which would blur the ages computed here.
    loadSidebar(sidebar, *git, repo, sampleSidebarTags(), sampleSidebarStashes(start), {u"old"_s});
    expand(SidebarTreeModel::Section::stashes);
    // The newest stash is 5 min. 20 sec. old: it reads "6 min. ago" in 40 seconds.
    ASSERT_TRUE(view->dateTimer().isActive());
    EXPECT_NEAR(view->dateTimer().interval(), 40'000, 100);

    struct PaintCounter : QObject
    {
        int paints = 0;
        // Returns false so that the viewport still handles the event. The comparison adds 1 for a
        // paint event and 0 for others.
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    view->viewport()->installEventFilter(&counter);
    // Handles the paints still due from loading and expanding, so that those counted after the
    // reset come from the timer.
    QCoreApplication::processEvents();
    counter.paints = 0;
    // The newest stash is now 6 min. 0 sec. old, so its text next changes a full 60 seconds later.
    now = start.addSecs(60);
    // Fires the timer by hand instead of waiting 40 seconds. The signal is invoked by name because
    // QTimer's timeout is private to emit, and the cast is needed because the accessor gives a
    // const timer.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&view->dateTimer()), "timeout");
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_NEAR(view->dateTimer().interval(), 60'000, 100) << "the next minute";
    view->viewport()->removeEventFilter(&counter);

    view->hide();
    EXPECT_FALSE(view->dateTimer().isActive());
    view->show();
    EXPECT_TRUE(view->dateTimer().isActive());
}

// Each group is first moved away from its starting state, so that a rebuild which fell back to the
// defaults would show. "remote.upstream" is left alone and must stay open as it began.
TEST_F(SidebarOutlineViewTest, GroupsKeepTheirStateAcrossRebuilds)
{
    EXPECT_TRUE(isOpen(u"local/feature"_s)) << "folders start open";
    EXPECT_FALSE(isOpen(SidebarTreeModel::sectionId(SidebarTreeModel::Section::remote)));
    EXPECT_FALSE(isOpen(SidebarTreeModel::sectionId(SidebarTreeModel::Section::tags)));
    view->collapse(view->treeModel()->indexOfId(u"local/feature"_s));
    expand(SidebarTreeModel::Section::remote);
    expand(SidebarTreeModel::Section::tags);
    view->collapse(view->treeModel()->indexOfId(u"remote.origin"_s));

    QList<BranchEntry> moved = sampleSidebarBranches();
    moved[1].hash = QString(40, u'7');
    git->branchEntries = moved;
    // The first reload takes the tags away and the second brings them back: the section's open
    // state has to outlast a tree without any tags.
    load({});
    load();
    EXPECT_FALSE(isOpen(u"local/feature"_s));
    EXPECT_TRUE(isOpen(SidebarTreeModel::sectionId(SidebarTreeModel::Section::remote)));
    EXPECT_FALSE(isOpen(u"remote.origin"_s));
    EXPECT_TRUE(isOpen(u"remote.upstream"_s));
    EXPECT_TRUE(isOpen(SidebarTreeModel::sectionId(SidebarTreeModel::Section::tags))) << "back as it was left";
}

TEST_F(SidebarOutlineViewTest, Pictures)
{
    expand(SidebarTreeModel::Section::remote);
    expand(SidebarTreeModel::Section::tags);
    expand(SidebarTreeModel::Section::stashes);
    sidebar.selectBranch(*view->treeModel()->branchAt(view->treeModel()->indexOfId(u"refs/heads/feature/a"_s)));
    // A selected row has no symbol while its navigation runs, so the navigation is ended before
    // the picture is taken.
    sidebar.acknowledgeNavigation();
    saveLightAndDarkScreenshots(*view, u"sidebar-outline"_s, QSize(280, 640));
    // What the picture shows: every section open, and the selected branch's row on screen.
    for (const auto section : {SidebarTreeModel::Section::remote, SidebarTreeModel::Section::tags,
                               SidebarTreeModel::Section::stashes})
        EXPECT_TRUE(view->isExpanded(view->treeModel()->sectionIndex(section)));
    const QModelIndex selected = view->treeModel()->indexOfId(u"refs/heads/feature/a"_s);
    ASSERT_TRUE(selected.isValid());
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(selected)));
}

} // namespace
