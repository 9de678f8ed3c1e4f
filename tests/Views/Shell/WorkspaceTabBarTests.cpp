/*
 * Tests the tab strip of the window in two ways. Pure rules, such as where separators go and how
 * the close button looks, are checked against tables of cases. The rest goes through a fixture
 * that puts a real bar over a real AppViewModel, while the tabs, the git service, the scheduler
 * and the desktop settings are fakes. A test opens tabs in the model, builds the bar, sends mouse
 * events to its widgets, and then reads the outcome from the model, the log sink, the widgets or
 * the painted pixels.
 */
#include "Views/Shell/WorkspaceTabBar.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Shell/TabBarStyle.h"
#include "Views/Shell/TabCloseButton.h"
#include "Views/Shell/WorkspaceTabItem.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeDesktopSettings.h"
#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/PixelProbe.h"
#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using PixelProbe::near;
using PixelProbe::pixelAt;

namespace {

// Tabs named by letter; "*" marks the active one, "?" an active id that names no tab.
struct SeparatorCase
{
    // Becomes the last part of the test's name, so googletest needs it to be unique within the
    // suite and made of letters, digits or underscores.
    const char *name;
    QString tabs;
    QString active;
    // One letter per tab that a separator follows.
    QString separatedAfter;
};

class TabSeparators : public testing::TestWithParam<SeparatorCase>
{
};

TEST_P(TabSeparators, NeverTouchTheActiveTabOrFollowTheLast)
{
    QList<QUuid> ids;
    // Fresh random ids, so the rule can go only by equality and by the position in the list.
    for (qsizetype i = 0; i < GetParam().tabs.size(); ++i)
        ids.append(QUuid::createUuid());
    // Stays empty when no tab is active. The "?" case gets an id that is not in the list, and both
    // cases expect the same row: a separator after every tab but the last.
    std::optional<QUuid> active;
    if (GetParam().active == u"?"_s)
        active = QUuid::createUuid();
    else if (!GetParam().active.isEmpty())
        active = ids.at(GetParam().tabs.indexOf(GetParam().active));
    // Collects the letters of the tabs a separator follows. With ABC and A active, A is skipped as
    // the active tab, B is taken, and C is skipped as the last one, which leaves "B".
    QString separatedAfter;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (TabBarStyle::separatorFollows(ids, ids.at(i), active))
            separatedAfter += GetParam().tabs.at(i);
    }
    EXPECT_EQ(separatedAfter, GetParam().separatedAfter);
}

// MiddleActive expects nothing: A stands right before the active tab, B is the active tab and C is
// the last. LastActive keeps only the separator after A, because the one after B would touch C.
INSTANTIATE_TEST_SUITE_P(Rows, TabSeparators,
                         testing::Values(SeparatorCase{"FirstActive", u"ABC"_s, u"A"_s, u"B"_s},
                                         SeparatorCase{"MiddleActive", u"ABC"_s, u"B"_s, QString()},
                                         SeparatorCase{"LastActive", u"ABC"_s, u"C"_s, u"A"_s},
                                         SeparatorCase{"NoneActive", u"ABCD"_s, QString(), u"ABC"_s},
                                         SeparatorCase{"UnknownActive", u"ABCD"_s, u"?"_s, u"ABC"_s},
                                         SeparatorCase{"OneTab", u"A"_s, u"A"_s, QString()},
                                         SeparatorCase{"OneInactiveTab", u"A"_s, QString(), QString()}),
                         [](const auto &info) { return std::string(info.param.name); });

struct LookCase
{
    bool pressed;
    bool hovered;
    // False means that the secondary colour comes back unchanged, its alpha included.
    bool whiteSymbol;
    qreal fill;
    qreal scale;
};

class CloseButtonLook : public testing::TestWithParam<LookCase>
{
};

TEST_P(CloseButtonLook, FollowsThePressAndThePointer)
{
    // Translucent on purpose for the comparison: a look that dropped the alpha of 140 would not be
    // equal to it.
    const QColor secondary(10, 20, 30, 140);
    const TabCloseButtonLook look = tabCloseButtonLook(GetParam().pressed, GetParam().hovered, secondary);
    EXPECT_EQ(look.symbol, GetParam().whiteSymbol ? QColor(Qt::white) : secondary);
    EXPECT_DOUBLE_EQ(look.fillOpacity, GetParam().fill);
    EXPECT_DOUBLE_EQ(look.scale, GetParam().scale);
}

// The three outputs have different inputs. Hovering alone turns the symbol white, pressing alone
// shrinks it to 0.85, and for the fill a press wins over hovering, so it is 0.25 with or without
// the pointer.
INSTANTIATE_TEST_SUITE_P(States, CloseButtonLook,
                         testing::Values(LookCase{false, false, false, 0.0, 1.0}, LookCase{false, true, true, 0.15, 1.0},
                                         LookCase{true, false, false, 0.25, 0.85},
                                         LookCase{true, true, true, 0.25, 0.85}));

// A real model with fake tabs, the bar over it at a fixed size.
class WorkspaceTabBarTest : public testing::Test
{
protected:
    // The order matters: the preferences file lies in the temporary directory, and the model is
    // built from the preferences, so each step needs the one before it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Parks the real pointer far from any widget, so that no tab starts out hovered by chance.
        QCursor::setPos(-5000, -5000);
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        model = std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    }

    // Returns the model's last tab, so it counts on openTab appending the new one. Opening also
    // makes the tab active, which is why tests that need another active tab call switchRepository
    // afterwards.
    WorkspaceTabState *open(const QString &path, std::optional<QString> branch = std::nullopt)
    {
        RepoEntry repo;
        repo.path = path;
        model->openTab(repo);
        // The cast is unchecked. It holds because SetUp gave the model the factory of
        // FakeWorkspaceTab.
        auto *tab = static_cast<FakeWorkspaceTab *>(model->openTabs().last());
        if (branch)
            tab->setCurrentBranchName(branch);
        return tab;
    }

    // The bar gets plain pointers to the model and the desktop settings. Tests keep it in a local
    // variable, which is destroyed before the fixture's members, so the bar goes first.
    std::unique_ptr<WorkspaceTabBar> makeBar(int width = 900)
    {
        auto bar = std::make_unique<WorkspaceTabBar>(model.get(), 38, &desktop);
        setScheme(*bar, ColorScheme::dark);
        bar->resize(width, bar->height());
        bar->show();
        // Delivers the pending show and layout events, so that geometry and visibility can be read
        // as soon as this returns.
        QCoreApplication::processEvents();
        return bar;
    }

    // Turns a row into text that can be compared in one go: a tab gives its repository name, any
    // other widget its object name, such as "tab.separator" or "tab.open".
    static QStringList names(const QList<QWidget *> &widgets)
    {
        QStringList out;
        for (const QWidget *widget : widgets) {
            const auto *item = qobject_cast<const WorkspaceTabItem *>(widget);
            out.append(item ? item->repositoryName() : widget->objectName());
        }
        return out;
    }

    // Moves the pointer itself: Qt sends enter and leave events from where it really is, also
    // when the layout moves widgets under it.
    static void hover(QWidget *widget, QPoint at)
    {
        // The spot is given in the widget's own coordinates, but QCursor works in global ones.
        QCursor::setPos(widget->mapToGlobal(at));
        QTest::mouseMove(widget, at);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    RecordingLogSink sink;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // Refers to the object that gitService owns, so it must be declared after it.
    FakeGitService &git = *gitService;
    FakeDesktopSettings desktop;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    // Declared last so that it is destroyed first, while the preferences and the scheduler it was
    // given still exist.
    std::unique_ptr<AppViewModel> model;
};

// Also covers how names come from paths: "/r/beta/" gives "beta" in spite of its trailing slash,
// and the root keeps "/" instead of an empty name.
TEST_F(WorkspaceTabBarTest, RowHoldsTabsSeparatorsAndTheOpenButtonInOrder)
{
    WorkspaceTabState *a = open(u"/r/alpha"_s);
    open(u"/r/beta/"_s);
    open(u"/"_s);
    // Opening left "/" active. With alpha active, the only separator left is the one between beta
    // and "/".
    model->switchRepository(a->repo());
    auto bar = makeBar();
    EXPECT_EQ(names(bar->rowWidgets()),
              (QStringList{u"alpha"_s, u"beta"_s, u"tab.separator"_s, u"/"_s, u"tab.open"_s}));

    // The open button follows the last tab at once; the free space comes after it.
    const QWidget *last = bar->rowWidgets().at(3);
    // QRect::right() is the last column inside the rectangle, so one more is the first column
    // after it.
    EXPECT_EQ(bar->openButton()->x(), last->geometry().right() + 1);
    EXPECT_EQ(bar->openButton()->toolTip(), u"Open Repository"_s);
    EXPECT_EQ(bar->rowWidgets().first()->x(), WorkspaceTabBar::inset);
    EXPECT_EQ(bar->rowWidgets().first()->y(), WorkspaceTabBar::inset);

    // It follows the model: closing the active tab activates the last one.
    model->closeTab(a->id());
    // The "/" tab is active now, so the separator between beta and it has gone as well.
    EXPECT_EQ(names(bar->rowWidgets()), (QStringList{u"beta"_s, u"/"_s, u"tab.open"_s}));
}

// Hover belongs to the widget, so the bar has to keep the widget of a tab that stays. Rebuilding
// the row on each change would lose the hover and make the close button flicker.
TEST_F(WorkspaceTabBarTest, ATabsWidgetKeepsItsHoverWhileOtherTabsComeAndGo)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    WorkspaceTabState *b = open(u"/r/b"_s);
    auto bar = makeBar();
    WorkspaceTabItem *itemA = bar->itemFor(a->id());
    hover(itemA, {10, 10});
    ASSERT_TRUE(itemA->isHovering());

    open(u"/r/c"_s);
    EXPECT_TRUE(itemA->isHovering()) << "after open";
    // Tab a is the first in the row, so the pointer is still over it after its neighbour has gone.
    model->closeTab(b->id());
    EXPECT_TRUE(itemA->isHovering()) << "after close";
    EXPECT_EQ(bar->itemFor(a->id()), itemA);
    EXPECT_TRUE(itemA->isHovering());
    // Tab c is active here, so only the hover can be what shows this button.
    EXPECT_TRUE(itemA->closeButton()->isVisible());
}

TEST_F(WorkspaceTabBarTest, ClickingATabSwitchesToItsRepositoryEvenWhenActive)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    WorkspaceTabState *b = open(u"/r/b"_s);
    auto bar = makeBar();
    // Drops what was logged while the tabs were opened, so that only the clicks count.
    sink.clear();

    QTest::mouseClick(bar->itemFor(a->id()), Qt::LeftButton, {}, QPoint(15, 19));
    EXPECT_EQ(model->activeTabID(), a->id());
    QTest::mouseClick(bar->itemFor(a->id()), Qt::LeftButton, {}, QPoint(15, 19));
    // Two lines for two clicks: the second one hit the tab that was already active and was still
    // passed on to the model.
    EXPECT_EQ(sink.lines(u"repo"_s), (QStringList{u"op=repo.switch"_s, u"op=repo.switch"_s}));
    EXPECT_TRUE(bar->itemFor(a->id())->isActive());
    EXPECT_FALSE(bar->itemFor(b->id())->isActive());
}

// Tab b was opened last and is active, so its button shows without the pointer. The button of a
// needs the hover first.
TEST_F(WorkspaceTabBarTest, TheCloseButtonOfAnInactiveTabClosesItWithoutSelectingIt)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    WorkspaceTabState *b = open(u"/r/b"_s);
    auto bar = makeBar();
    WorkspaceTabItem *itemA = bar->itemFor(a->id());
    TabCloseButton *close = itemA->closeButton();
    EXPECT_FALSE(close->isVisible());
    EXPECT_TRUE(bar->itemFor(b->id())->closeButton()->isVisible());
    EXPECT_EQ(close->accessibleName(), u"Close tab"_s);
    // 26 from the tab's right edge, centred.
    EXPECT_EQ(close->geometry().right() + 1, itemA->width() - 26);
    // QRect::center() rounds down, hence the correction for even heights. A button 18 high in a
    // tab 38 high covers rows 10 to 27, whose centre comes out as 18, one less than 38 / 2.
    EXPECT_EQ(close->geometry().center().y(), itemA->height() / 2 - (itemA->height() % 2 == 0 ? 1 : 0));

    hover(itemA, {10, 10});
    ASSERT_TRUE(close->isVisible());
    sink.clear();
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty()); // no switch
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=tab.close"_s});
    ASSERT_EQ(model->openTabs().size(), 1);
    EXPECT_EQ(model->activeTabID(), b->id());
    EXPECT_EQ(names(bar->rowWidgets()), (QStringList{u"b"_s, u"tab.open"_s}));
}

// The model reports the change while the button is still handling its release, so the bar and the
// button are deleted in the middle of that call. Neither may touch its own members once the close
// has been asked for.
TEST_F(WorkspaceTabBarTest, ClosingTheLastTabMayReplaceTheBarWhileItsButtonIsReleased)
{
    // The window goes back to the welcome screen at once and drops the bar, the button with it.
    WorkspaceTabState *a = open(u"/r/a"_s);
    auto bar = makeBar();
    QObject::connect(model.get(), &AppViewModel::activeTabIDChanged, [&](const std::optional<QUuid> &id) {
        // An empty id means that no tab is left, which is when the bar is dropped.
        if (!id)
            bar.reset();
    });
    TabCloseButton *close = bar->itemFor(a->id())->closeButton();
    ASSERT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_TRUE(model->openTabs().isEmpty());
    EXPECT_EQ(bar, nullptr);
}

TEST_F(WorkspaceTabBarTest, AClickWhereAHiddenCloseButtonSitsSelectsTheTab)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    open(u"/r/b"_s);
    auto bar = makeBar();
    WorkspaceTabItem *itemA = bar->itemFor(a->id());
    // A hidden button keeps its geometry, so this is the place where it would show up under the
    // pointer.
    const QPoint spot = itemA->closeButton()->geometry().center();
    QTest::mouseClick(itemA, Qt::LeftButton, {}, spot);
    EXPECT_EQ(model->openTabs().size(), 2);
    EXPECT_EQ(model->activeTabID(), a->id());
}

TEST_F(WorkspaceTabBarTest, TheBranchLineComesAndGoesWithTheCurrentBranch)
{
    auto *tab = static_cast<FakeWorkspaceTab *>(open(u"/r/a"_s));
    auto bar = makeBar();
    WorkspaceTabItem *item = bar->itemFor(tab->id());
    // The picture to return to: once the branch is gone, the tab must look exactly like this
    // again, with no gap left behind.
    const QImage without = item->grab().toImage();

    // Set on the tab after the bar was built, so the item has to follow the tab's changes and not
    // just read the branch once.
    tab->setCurrentBranchName(u"feature/x"_s);
    EXPECT_EQ(item->branchName(), u"feature/x"_s);
    const QImage with = item->grab().toImage();
    EXPECT_NE(with, without);

    tab->setCurrentBranchName(std::nullopt);
    EXPECT_EQ(item->grab().toImage(), without);
}

TEST_F(WorkspaceTabBarTest, TheOpenButtonAsksTheFolderChooserOnce)
{
    open(u"/r/a"_s);
    auto bar = makeBar();
    int asked = 0;
    // Set after the bar was built, so the chooser is looked up at the click. Returning nothing is
    // a choice without a folder.
    model->setFolderChooser([&]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    QTest::mouseClick(bar->openButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
}

TEST_F(WorkspaceTabBarTest, WithReducedMotionAPressChangesTheCloseButtonAtOnce)
{
    // Must come before makeBar, so that the bar is built with animations already off.
    desktop.set(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, false);
    WorkspaceTabState *a = open(u"/r/a"_s);
    auto bar = makeBar();
    TabCloseButton *close = bar->itemFor(a->id())->closeButton();
    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_DOUBLE_EQ(close->look().scale, 0.85);
    EXPECT_DOUBLE_EQ(close->look().fillOpacity, 0.25);
    EXPECT_NE(close->animation()->state(), QAbstractAnimation::Running);
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(30, 30));
    // The way back skips the animation too: the scale is full again right after the release.
    EXPECT_DOUBLE_EQ(close->look().scale, 1.0);
}

TEST_F(WorkspaceTabBarTest, WithMotionAPressEasesTowardsThePressedLook)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    auto bar = makeBar();
    TabCloseButton *close = bar->itemFor(a->id())->closeButton();
    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(9, 9));
    const QParallelAnimationGroup *group = close->animation();
    ASSERT_EQ(group->state(), QAbstractAnimation::Running);
    // The look is still moving at this point, so the test reads the targets of the animations
    // instead, keyed by property name.
    QHash<QByteArray, QVariant> ends;
    for (int i = 0; i < group->animationCount(); ++i) {
        auto *animation = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->duration(), 150);
        EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
        ends.insert(animation->propertyName(), animation->endValue());
    }
    // A property without an animation would give an invalid QVariant, which reads as 0 and fails
    // here.
    EXPECT_DOUBLE_EQ(ends.value("scale").toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(ends.value("fillOpacity").toDouble(), 0.25);
    // This completes a click on the close button of the only tab, so the group is not read after
    // it.
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(9, 9));
}

class TabBackgrounds : public WorkspaceTabBarTest, public testing::WithParamInterface<ColorScheme>
{
};

// Under a theme other than the default, the strip darkens the theme's window and the active tab
// is that window, so the bar joins the panes under it.
TEST_P(TabBackgrounds, ActiveIsTheThemesWindowAndHoveredIsAFaintWhite)
{
    WorkspaceTabState *a = open(u"/r/a"_s);
    WorkspaceTabState *b = open(u"/r/b"_s);
    TestThemeEngine theme;
    theme->preview(TovikTheme::shoq());
    auto bar = makeBar();
    WindowTheme::attach(bar.get(), &theme.engine());
    // Replaces the dark scheme that makeBar set, which the light case needs.
    setScheme(*bar, GetParam());
    bar->resize(900, bar->height());
    WorkspaceTabItem *active = bar->itemFor(b->id());
    WorkspaceTabItem *inactive = bar->itemFor(a->id());
    hover(inactive, {10, 10});
    saveScreenshot(*bar, u"workspace-tab-bar-themed-"_s + (GetParam() == ColorScheme::light ? u"light"_s : u"dark"_s));

    const QColor window = theme->tokens(GetParam()).window;
    // Guards the checks below: if the theme's window had the default colour, they would pass even
    // for a bar that ignores the theme.
    ASSERT_NE(window, AppearancePalettes::forScheme(GetParam()).color(QPalette::Window));
    // A quarter of black over the window colour: a channel of 200 becomes 150. The hovered tab
    // then adds 5 % white to that, which gives about 155.
    const QColor row = PixelProbe::blended(QColor::fromRgbF(0, 0, 0, 0.25), window);
    QColor faintWhite(Qt::white);
    faintWhite.setAlphaF(0.05);
    // Away from the text and the rounded corners.
    const QPoint activeSpot = active->mapTo(bar.get(), QPoint(active->width() / 2, 4));
    const QPoint inactiveSpot = inactive->mapTo(bar.get(), QPoint(inactive->width() / 2, 4));
    EXPECT_TRUE(near(pixelAt(*bar, activeSpot), window));
    EXPECT_TRUE(near(pixelAt(*bar, inactiveSpot), PixelProbe::blended(faintWhite, row)));
    // Near the right end of the strip, past both tabs, where only the bare row is painted.
    EXPECT_TRUE(near(pixelAt(*bar, QPoint(bar->width() - 2, 2)), row));
}

INSTANTIATE_TEST_SUITE_P(Schemes, TabBackgrounds, testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto &info) {
                             return info.param == ColorScheme::light ? std::string("Light") : std::string("Dark");
                         });

// Has no expectations of its own. It makes pictures of the awkward cases: a long branch, a long
// folder name, tabs without a branch and a hovered inactive tab.
TEST_F(WorkspaceTabBarTest, RendersLightAndDark)
{
    open(u"/home/u/src/tovik"_s, u"main"_s);
    WorkspaceTabState *active = open(u"/home/u/src/backend-api"_s, u"feature/login-with-a-very-long-branch-name"_s);
    open(u"/home/u/src/design-system/"_s);
    open(u"/home/u/src/a-repository-with-a-rather-long-folder-name"_s, u"release/2.4"_s);
    model->switchRepository(active->repo());
    auto bar = makeBar();
    hover(bar->itemFor(model->openTabs().at(2)->id()), {10, 10});
    saveLightAndDarkScreenshots(*bar, u"workspace-tab-bar"_s, QSize(900, bar->height()));

    // Less than half the width for the same four tabs, to show how they cope when space is short.
    auto narrow = makeBar(420);
    saveLightAndDarkScreenshots(*narrow, u"workspace-tab-bar-narrow"_s, QSize(420, narrow->height()));
}

} // namespace
