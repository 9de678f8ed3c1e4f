/*
 * Exercises the welcome screen: first the arithmetic of its background tiles, then the detail and
 * sidebar views running over a real application model. The shared fixture replaces the outer
 * edges, so clone and init sheets land in a list, the folder panel returns a preset answer and git
 * calls can be held and read back. A test typically sends a click, key or pointer event to a view,
 * then compares log lines, signals, recorded sheets and held open calls with what it expects. Held
 * calls must be ended before the base fixture is torn down, and records are cleared after setup
 * steps so that assertions see just the action under test.
 */
#include "Views/Welcome/OpenPathSheet.h"
#include "Views/Welcome/TileGrid.h"
#include "Views/Welcome/WelcomeActionCard.h"
#include "Views/Welcome/WelcomeActionRow.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomeKeyCap.h"
#include "Views/Welcome/WelcomeSectionHeader.h"
#include "Views/Welcome/WelcomeSidebarView.h"

#include "Models/TovikTheme.h"
#include "Services/KeybindingStore.h"
#include "Services/Preferences.h"
#include "ViewModels/RecentRepositoriesModel.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "ViewModels/AppViewModelFixture.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"
#include "support/ThemePrinters.h"

#include <QtGui/QEnterEvent>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// --- Background tiles

struct GridCase
{
    // Size of the area to cover. Fractions are allowed, and the last row of the table uses one.
    double width, height;
    // Expected result, columns before rows.
    TileGrid grid;
};

class WelcomeTileGrid : public testing::TestWithParam<GridCase> {};

// Each axis needs the area divided by the 225 pixel tile, rounded up, plus two. Columns and rows
// are checked separately, so a failure tells which axis is off.
TEST_P(WelcomeTileGrid, CoversTheAreaWithTwoTilesToSpare)
{
    EXPECT_EQ(tileGrid(GetParam().width, GetParam().height).columns, GetParam().grid.columns);
    EXPECT_EQ(tileGrid(GetParam().width, GetParam().height).rows, GetParam().grid.rows);
}

// A width of 450 is exactly two tiles and gives 2 + 2 = 4 columns, while 451 needs a third tile
// and gives 5. An empty area still gets the two spare tiles on each axis. The fractional 224.5 and
// the tiny 1 both round up to one tile, giving 3 and 3.
INSTANTIATE_TEST_SUITE_P(Rows, WelcomeTileGrid, testing::Values(
    GridCase{450, 225, {4, 3}},
    GridCase{451, 226, {5, 4}},
    GridCase{0, 0, {2, 2}},
    GridCase{224.5, 1, {3, 3}}));

// The image has to load from the program itself and measure 225 by 225, the same tile size the
// grid arithmetic divides by. Another size would leave gaps or overlaps in the computed grid.
TEST(WelcomeTileGrid, TheTileImageIsBuiltIn)
{
    const QPixmap tile = WelcomeDetailView::tileImage();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(225, 225));
}

// --- The welcome views over the application model

// Sheets are recorded, not shown; the open panel answers from a list.
class WelcomeViewsTest : public AppViewModelTest
{
protected:
    // The chooser is installed on the model, so views reach it through the ordinary open action.
    // It reads panelAnswer at the time of the call, which lets a test change the answer between
    // two clicks. Clearing the records comes last, so that building the model leaves nothing in
    // the lines a test compares.
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        app = makeModel();
        app->setFolderChooser([this]() -> std::optional<QString> {
            ++panelsShown;
            return panelAnswer;
        });
        clearRecords();
    }

    // Held or pending git calls are failed while the model still exists: app is a member of this
    // class and is destroyed only after TearDown returns, before the members of the base fixture.
    void TearDown() override
    {
        git.failPending();
        AppViewModelTest::TearDown();
    }

    // The order of the two callbacks matters, clone first and init second. Each stores its name
    // with the parent widget it was given, so a test can also check which view asked for the
    // sheet.
    WelcomeSheets recordingSheets()
    {
        return {[this](QWidget *parent) { sheets.append({u"clone"_s, parent}); },
                [this](QWidget *parent) { sheets.append({u"init"_s, parent}); }};
    }

    // Three recents, newest first: /srv/c, /srv/b/, /srv/a.
    void addThreeRecents()
    {
        // Added oldest first, because a newly added path goes to the front of the list. The
        // trailing slash of the middle path is deliberate: it must survive in the stored path yet
        // not show up in the displayed name.
        for (const QString &path : {u"/srv/a"_s, u"/srv/b/"_s, u"/srv/c"_s}) {
            RepoEntry entry;
            entry.path = path;
            app->addToRecents(path, entry);
        }
        clearRecords();
    }

    // Restricted to one category and the info level, so lines logged by other parts of the program
    // do not disturb exact comparisons.
    QStringList uiLines() const { return sink.lines(u"ui"_s, Log::Level::info); }
    // Arguments of the open calls currently held, in call order. A test that expects paths here
    // first calls git.hold for open, which keeps the calls available for reading.
    QStringList openCalls() const
    {
        QStringList calls;
        for (qsizetype i = 0; i < git.heldCount(u"open"_s); ++i)
            calls.append(git.heldCall(u"open"_s, i).arguments);
        return calls;
    }

    // Delivers an enter event directly, so no real pointer movement or visible window is needed.
    // The same point is given in widget, window and global coordinates, as the event requires.
    // sendEvent returns after the widget has handled it, so the result can be checked at once.
    static void hover(QWidget *widget)
    {
        QEnterEvent enter(QPointF(5, 5), widget->mapTo(widget->window(), QPointF(5, 5)),
                          widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    }

    std::unique_ptr<AppViewModel> app;
    // Empty until a test sets it, which stands for a panel the user cancelled.
    std::optional<QString> panelAnswer;
    int panelsShown = 0;
    // Sheet name and requesting parent, in the order of the requests.
    QList<std::pair<QString, QWidget *>> sheets;
    TestThemeEngine theme;
};

// Exactly one card is highlighted at a time. The highlighted one has an accent border two pixels
// wide and an accent symbol, the others a one pixel stroke border and a dimmer symbol.
TEST_F(WelcomeViewsTest, DetailHighlightsOpenFirstAndFollowsThePointerOntoCards)
{
    WelcomeDetailView detail(*app, recordingSheets());
    WindowTheme::attach(&detail, &theme.engine());
    const ThemeTokens &tokens = ThemePainting::tokensOf(&detail);
    QStringList identifiers;
    for (WelcomeActionCard *card : detail.cards())
        identifiers.append(card->identifier());
    EXPECT_EQ(identifiers, (QStringList{u"open"_s, u"clone"_s, u"init"_s}));
    EXPECT_EQ(detail.focusedCard(), u"open"_s);
    EXPECT_EQ(detail.card(u"open"_s)->borderColor(), tokens.accent);
    EXPECT_EQ(detail.card(u"open"_s)->symbolColor(), tokens.accent);
    EXPECT_EQ(detail.card(u"open"_s)->borderWidth(), 2);
    EXPECT_EQ(detail.card(u"clone"_s)->borderColor(), tokens.stroke);
    EXPECT_EQ(detail.card(u"clone"_s)->symbolColor(), tokens.fg3);
    EXPECT_EQ(detail.card(u"init"_s)->borderWidth(), 1);

    // The pointer enters the clone card and leaves it again without reaching another card. The
    // highlight must stay on clone, since leaving does not send it back to open.
    hover(detail.card(u"clone"_s));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(detail.card(u"clone"_s), &leave);
    EXPECT_EQ(detail.focusedCard(), u"clone"_s);
    EXPECT_TRUE(detail.card(u"clone"_s)->isHighlighted());
    EXPECT_FALSE(detail.card(u"open"_s)->isHighlighted());

    EXPECT_EQ(detail.card(u"init"_s)->accessibleName(), u"Initialize"_s);
    EXPECT_EQ(detail.card(u"init"_s)->accessibleDescription(), u"start a new repo from an empty folder"_s);
    EXPECT_EQ(detail.card(u"open"_s)->size(), QSize(180, 130));
}

// A window without a theme engine keeps the default (dark) tokens under a light application
// palette too, so the cards' texts must not fall back to the palette's.
TEST_F(WelcomeViewsTest, CardTextsTakeTheTokenColoursUnderEitherPalette)
{
    // Asks the label's palette for the role it paints its text with, so the test sees the colour
    // in effect and not just one that was assigned somewhere.
    const auto drawn = [](const QLabel *label) { return label->palette().color(label->foregroundRole()); };
    // The cast gives both list elements the same pointer type, without which the type of the
    // braced list could not be deduced. The null entry is the window without an engine.
    for (ThemeEngine *engine : {static_cast<ThemeEngine *>(nullptr), &theme.engine()}) {
        WelcomeDetailView detail(*app, recordingSheets());
        WindowTheme::attach(&detail, engine);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setScheme(detail, scheme);
            // Looked up again after each scheme change, so the expected colours belong to the
            // scheme now in force.
            const ThemeTokens &tokens = ThemePainting::tokensOf(&detail);
            for (WelcomeActionCard *card : detail.cards()) {
                // Names the engine, card and scheme in a failure message, as the same two checks
                // run for each combination.
                SCOPED_TRACE((engine ? "engine " : "no engine ") + card->identifier().toStdString() +
                             (scheme == ColorScheme::light ? " light" : " dark"));
                EXPECT_EQ(drawn(card->titleLabel()), tokens.fg);
                EXPECT_EQ(drawn(card->subtitleLabel()), tokens.fg3);
            }
        }
    }
}

// Built before their window has an engine, as every view is, the welcome views take the theme
// of the window once it gets one: nothing keeps the colours of the default tokens.
TEST_F(WelcomeViewsTest, TheViewsTakeTheThemeOfTheirWindowOnceItHasOne)
{
    // A theme other than the default is chosen before the views exist, and the engine is attached
    // only after they are built. A colour cached in a constructor would then differ from the
    // expected one.
    theme->preview(TovikTheme::shoq());
    WelcomeDetailView detail(*app, recordingSheets());
    WelcomeSidebarView sidebar(*app, recordingSheets());
    WindowTheme::attach(&detail, &theme.engine());
    WindowTheme::attach(&sidebar, &theme.engine());
    const ThemeTokens &tokens = ThemePainting::tokensOf(&detail);
    // Guards the test itself: if the theme equalled the defaults, stale colours would go
    // unnoticed. The next check allows the tokens of the detail view to serve as expectations for
    // the sidebar too.
    ASSERT_NE(tokens, ThemeTokens::defaultTokens());
    ASSERT_EQ(ThemePainting::tokensOf(&sidebar), tokens);

    const auto text = [](const QWidget *label) { return label->palette().color(label->foregroundRole()); };
    const auto fill = [](const QWidget *widget) { return widget->palette().color(widget->backgroundRole()); };
    WelcomeActionCard *open = detail.card(u"open"_s);
    WelcomeActionCard *clone = detail.card(u"clone"_s);
    // All colours are read once, after both windows have their engine. Open is the highlighted
    // card at the start, so it supplies the accent border, while clone supplies the plain one.
    const struct
    {
        const char *what;
        QColor drawn;
        QColor expected;
    } cases[] = {
        {"card title", text(open->titleLabel()), tokens.fg},
        {"card subtitle", text(clone->subtitleLabel()), tokens.fg3},
        {"highlighted card border", open->borderColor(), tokens.accent},
        {"card border", clone->borderColor(), tokens.stroke},
        {"tagline", text(detail.findChild<QLabel *>(u"welcome.tagline"_s)), tokens.accentText},
        {"title", text(detail.findChild<QLabel *>(u"welcome.title"_s)), tokens.fg},
        {"subtitle", text(detail.findChild<QLabel *>(u"welcome.subtitle"_s)), tokens.fg3},
        {"hint word", text(detail.hintWord(1)), tokens.fg3},
        {"section title", text(sidebar.actionHeader()->titleLabel()), tokens.fg3},
        {"section count", text(sidebar.recentHeader()->countLabel()), tokens.fg3},
        {"sidebar", fill(&sidebar), tokens.panel},
    };
    for (const auto &each : cases)
        EXPECT_EQ(each.drawn, each.expected) << each.what;
}

// A click writes one log line and one signal, then runs the action. The highlight belongs to the
// pointer, so calling click() without an enter event leaves it on open.
TEST_F(WelcomeViewsTest, DetailCardsLogSignalAndActWithoutMovingTheHighlight)
{
    WelcomeDetailView detail(*app, recordingSheets());
    detail.card(u"clone"_s)->click();
    EXPECT_EQ(uiLines(), QStringList{u"op=welcome.action action=clone"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"welcome.action {action=clone}"_s});
    ASSERT_EQ(sheets.size(), 1);
    // The view passes itself as the parent for the sheet.
    EXPECT_EQ(sheets[0], (std::pair<QString, QWidget *>{u"clone"_s, &detail}));
    EXPECT_EQ(detail.focusedCard(), u"open"_s);

    detail.card(u"init"_s)->click();
    detail.card(u"clone"_s)->click();
    EXPECT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[1].first, u"init"_s);

    // A cancelled panel: logged and signalled, nothing opened.
    clearRecords();
    detail.card(u"open"_s)->click();
    EXPECT_EQ(panelsShown, 1);
    EXPECT_EQ(uiLines(), QStringList{u"op=welcome.action action=open"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"welcome.action {action=open}"_s});
    // Counts held and pending calls together, so an open would be noticed whether or not it was
    // held.
    EXPECT_EQ(git.heldCount(u"open"_s) + git.pendingCount(), 0);

    panelAnswer = u"/srv/chosen"_s;
    // Holding must start before the click, so that the open call is kept and its path can be read.
    git.hold(u"open"_s);
    detail.card(u"open"_s)->click();
    EXPECT_EQ(openCalls(), QStringList{u"/srv/chosen"_s});
}

// The one key hint is the binding of Open Repository…: no other welcome action has a key, and a
// hint must never name a key that does something else (Pull, New Branch).
TEST_F(WelcomeViewsTest, TheKeyHintNamesTheOpenCommandsBindingAndFollowsIt)
{
    WelcomeDetailView detail(*app, recordingSheets());
    WelcomeSidebarView sidebar(*app, recordingSheets());
    // Collects the key cap, the word beside it and the hint of the sidebar row. A hidden label
    // counts as an empty string, so one comparison covers both text and visibility in both views.
    const auto hints = [&] {
        const auto *open = sidebar.findChild<WelcomeActionRow *>(u"welcome-action-open"_s);
        return QStringList{detail.keyCap(0)->isHidden() ? QString() : detail.keyCap(0)->text(),
                           detail.hintWord(0)->isHidden() ? QString() : detail.hintWord(0)->text(), open->hint()};
    };
    // The second hint is words alone and has no key cap, so callers must expect null for this
    // index.
    EXPECT_EQ(detail.keyCap(1), nullptr);
    EXPECT_EQ(detail.hintWord(1)->text(), u"or drag a folder anywhere in this window"_s);
    // Without the program's store: the default binding.
    EXPECT_EQ(hints(), (QStringList{u"Ctrl+Shift+O"_s, u"open"_s, u"Ctrl+Shift+O"_s}));

    KeybindingStore store(*preferences);
    store.rebind(KeyBindingID::openRepository, KeyBinding{u"j"_s, KeyBinding::command});
    // The store is handed over after the rebind, so the views must read the current binding when
    // they receive it. The later rebinds check that they also follow changes without being given
    // the store again.
    detail.setKeyBindings(&store);
    sidebar.setKeyBindings(&store);
    EXPECT_EQ(hints(), (QStringList{u"Ctrl+J"_s, u"open"_s, u"Ctrl+J"_s}));
    // Pull now uses the same letter without Shift. The hint must still read Ctrl+Shift+O, the
    // binding of the open command, and not Ctrl+O.
    store.rebind(KeyBindingID::pull, KeyBinding{u"o"_s, KeyBinding::command});
    store.rebind(KeyBindingID::openRepository, KeyBinding{u"o"_s, KeyBinding::command | KeyBinding::shift});
    EXPECT_EQ(hints(), (QStringList{u"Ctrl+Shift+O"_s, u"open"_s, u"Ctrl+Shift+O"_s}));
    // A binding that is no key shows no hint, and no lone word.
    store.rebind(KeyBindingID::openRepository, KeyBinding{QString(), KeyBinding::command});
    EXPECT_EQ(hints(), (QStringList{QString(), QString(), QString()}));
    store.reset(KeyBindingID::openRepository);
    EXPECT_EQ(hints(), (QStringList{u"Ctrl+Shift+O"_s, u"open"_s, u"Ctrl+Shift+O"_s}));
    // The store is declared after the views and is therefore destroyed before them. Passing null
    // makes both views let go of it first.
    detail.setKeyBindings(nullptr);
    sidebar.setKeyBindings(nullptr);
}

// Each show counts, also one after a hide: two views shown and one shown again make three lines.
// Hiding adds none.
TEST_F(WelcomeViewsTest, DetailAndSidebarLogEachShow)
{
    WelcomeDetailView detail(*app, recordingSheets());
    WelcomeSidebarView sidebar(*app, recordingSheets());
    detail.show();
    sidebar.show();
    detail.hide();
    detail.show();
    EXPECT_EQ(uiLines(), QStringList(3, u"op=welcome.shown"_s));
}

// The count of the recent section is hidden while the list is empty and appears once there are
// entries. The action section has a fixed set of rows and never shows one here.
TEST_F(WelcomeViewsTest, SidebarHeadersCountOnlyRecents)
{
    WelcomeSidebarView sidebar(*app, recordingSheets());
    EXPECT_EQ(sidebar.actionHeader()->titleLabel()->text(), u"ACTION"_s);
    EXPECT_TRUE(sidebar.actionHeader()->countLabel()->isHidden());
    EXPECT_EQ(sidebar.recentHeader()->titleLabel()->text(), u"RECENT"_s);
    EXPECT_TRUE(sidebar.recentHeader()->countLabel()->isHidden());

    // Added while the sidebar already exists, so the header has to react to the model changing.
    addThreeRecents();
    EXPECT_FALSE(sidebar.recentHeader()->countLabel()->isHidden());
    EXPECT_EQ(sidebar.recentHeader()->countLabel()->text(), u"3"_s);
    EXPECT_TRUE(sidebar.actionHeader()->countLabel()->isHidden());

    QStringList names;
    // The displayed name is the last part of the path, and a trailing slash is ignored: /srv/b/
    // gives b.
    for (int row = 0; row < sidebar.recentModel()->rowCount(); ++row)
        names.append(sidebar.recentModel()->index(row).data().toString());
    EXPECT_EQ(names, (QStringList{u"c"_s, u"b"_s, u"a"_s}));
}

TEST_F(WelcomeViewsTest, SidebarActionsLogSignalAndAct)
{
    WelcomeSidebarView sidebar(*app, recordingSheets());
    // Rows are found by object name, so these names must stay in step with the sidebar.
    const auto row = [&](const QString &name) { return sidebar.findChild<WelcomeActionRow *>(name); };
    QStringList titles, hints;
    for (const QString &name : {u"welcome-action-open"_s, u"open-path-button"_s, u"clone-button"_s, u"init-button"_s}) {
        ASSERT_NE(row(name), nullptr) << name.toStdString();
        titles.append(row(name)->text());
        hints.append(row(name)->hint());
    }
    EXPECT_EQ(titles, (QStringList{u"Open..."_s, u"Open Path..."_s, u"Clone..."_s, u"Init..."_s}));
    EXPECT_EQ(hints, (QStringList{u"Ctrl+Shift+O"_s, QString(), QString(), QString()}));

    // Clicks three pixels from the right and top edges, well away from the start of the text, to
    // show that the row reacts across its width.
    QTest::mouseClick(row(u"welcome-action-open"_s), Qt::LeftButton, {}, QPoint(row(u"welcome-action-open"_s)->width() - 3, 3));
    EXPECT_EQ(panelsShown, 1);
    QTest::mouseClick(row(u"clone-button"_s), Qt::LeftButton);
    QTest::mouseClick(row(u"init-button"_s), Qt::LeftButton);
    EXPECT_EQ(sheets, (QList<std::pair<QString, QWidget *>>{{u"clone"_s, &sidebar}, {u"init"_s, &sidebar}}));
    QTest::mouseClick(row(u"open-path-button"_s), Qt::LeftButton);
    // Typing a path uses a sheet held by the sidebar itself, so it adds nothing to the recorded
    // sheets. Its log line and signal carry the same action name as the folder panel, which is why
    // open appears twice below.
    ASSERT_NE(sidebar.pathSheet(), nullptr);
    sidebar.pathSheet()->reject();

    EXPECT_EQ(uiLines(), (QStringList{u"op=welcome.action action=open"_s, u"op=welcome.action action=clone"_s,
                                      u"op=welcome.action action=init"_s, u"op=welcome.action action=open"_s}));
    EXPECT_EQ(signalTexts(), (QStringList{u"welcome.action {action=open}"_s, u"welcome.action {action=clone}"_s,
                                          u"welcome.action {action=init}"_s, u"welcome.action {action=open}"_s}));
}

struct PathCase
{
    QString typed;
    bool enabled;
    // The path that must reach git, or empty when Return must do nothing and the sheet must stay
    // up.
    std::optional<QString> opened;
};

// Adds only the parameter interface, because the fixture already derives from testing::Test.
// TestWithParam would bring in that base a second time.
class WelcomePathSheet : public WelcomeViewsTest, public testing::WithParamInterface<PathCase> {};

// The button follows the trimmed text. Return is pressed even when the button is disabled, so
// blank input has to be refused on that route too.
TEST_P(WelcomePathSheet, OpensTheTrimmedPathAsTyped)
{
    git.hold(u"open"_s);
    WelcomeSidebarView sidebar(*app, recordingSheets());
    sidebar.show();
    QTest::mouseClick(sidebar.findChild<WelcomeActionRow *>(u"open-path-button"_s), Qt::LeftButton);
    OpenPathSheet *sheet = sidebar.pathSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->field()->placeholderText(), u"/path/to/repo"_s);
    EXPECT_EQ(sheet->field()->objectName(), u"path-text-field"_s);
    EXPECT_FALSE(sheet->openButton()->isEnabled());

    sheet->field()->setText(GetParam().typed);
    EXPECT_EQ(sheet->openButton()->isEnabled(), GetParam().enabled);
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    if (GetParam().opened) {
        EXPECT_EQ(openCalls(), QStringList{*GetParam().opened});
        // The sheet goes away only once events are processed, so the test waits for the sidebar to
        // report none.
        EXPECT_TRUE(serveEventsUntil([&] { return sidebar.pathSheet() == nullptr; }));
    } else {
        EXPECT_EQ(openCalls(), QStringList());
        EXPECT_TRUE(sheet->isVisible());
    }
}

// Spaces and tabs are trimmed at both ends, and nothing else is altered: ~/x is passed on with its
// tilde. Text made up of blanks alone trims to nothing and counts as no path.
INSTANTIATE_TEST_SUITE_P(Rows, WelcomePathSheet, testing::Values(
    PathCase{u"  /srv/repo  "_s, true, u"/srv/repo"_s},
    PathCase{u"\t~/x\t"_s, true, u"~/x"_s},
    PathCase{u"   "_s, false, std::nullopt},
    PathCase{u" \t "_s, false, std::nullopt}));

// Cancelling discards the typed text, and the next sheet starts with an empty field. No open call
// may result from either.
TEST_F(WelcomeViewsTest, PathSheetOpensEmptyAfterCancel)
{
    WelcomeSidebarView sidebar(*app, recordingSheets());
    sidebar.show();
    auto *button = sidebar.findChild<WelcomeActionRow *>(u"open-path-button"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    sidebar.pathSheet()->field()->setText(u"/srv/first"_s);
    QTest::mouseClick(sidebar.pathSheet()->cancelButton(), Qt::LeftButton);
    // Waiting for the old sheet to disappear ensures that the one found after the second click is
    // newly opened.
    ASSERT_TRUE(serveEventsUntil([&] { return sidebar.pathSheet() == nullptr; }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(sidebar.pathSheet(), nullptr);
    EXPECT_EQ(sidebar.pathSheet()->field()->text(), QString());
    EXPECT_EQ(git.heldCount(u"open"_s), 0);
}

// Selection is kept in step in both directions. A choice made in the list is logged and signalled,
// while clearing it or setting it from the model stays silent.
TEST_F(WelcomeViewsTest, RecentSelectionAndTheModelFollowEachOther)
{
    addThreeRecents();
    WelcomeSidebarView sidebar(*app, recordingSheets());
    QListView *list = sidebar.recentList();
    // Row 2 is the oldest entry, /srv/a, as the newest is at row 0.
    list->selectionModel()->setCurrentIndex(sidebar.recentModel()->index(2), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(app->selectedRecentRepoPath(), u"/srv/a"_s);
    EXPECT_EQ(uiLines(), QStringList{u"op=welcome.recent.selected count=3"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"welcome.recent.selected {count=3}"_s});

    clearRecords();
    // An empty list selection becomes an empty optional in the model, not an empty path.
    list->selectionModel()->clearSelection();
    EXPECT_EQ(app->selectedRecentRepoPath(), std::nullopt);
    EXPECT_TRUE(uiLines().isEmpty());

    // From the model to the list, without a log line.
    app->setSelectedRecentRepoPath(u"/srv/b/"_s);
    ASSERT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().front().row(), 1);
    EXPECT_TRUE(uiLines().isEmpty());

    // Removing the selected repository clears both.
    app->removeRecent(u"/srv/b/"_s);
    EXPECT_EQ(app->selectedRecentRepoPath(), std::nullopt);
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    // The header follows the removal as well, going from three to two.
    EXPECT_EQ(sidebar.recentHeader()->countLabel()->text(), u"2"_s);
}

// A single click selects and opens nothing. The whole series of click, double click and further
// click must end in exactly one open call.
TEST_F(WelcomeViewsTest, ADoubleClickOpensOnceAndAClickOnlySelects)
{
    addThreeRecents();
    git.hold(u"open"_s);
    WelcomeSidebarView sidebar(*app, recordingSheets());
    sidebar.resize(240, 400);
    sidebar.show();
    // The list needs a laid out, exposed window before visualRect gives a usable position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QListView *list = sidebar.recentList();
    const QPoint second = list->visualRect(sidebar.recentModel()->index(1)).center();

    // Sent to the viewport because visualRect uses viewport coordinates and item views receive
    // their mouse events there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(app->selectedRecentRepoPath(), u"/srv/b/"_s);
    EXPECT_EQ(openCalls(), QStringList());

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    // A third press right after is a plain press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(openCalls(), QStringList{u"/srv/b/"_s});
}

// The menu is made for /srv/a while /srv/c is selected, so an action that used the selection
// instead of its own path would be caught.
TEST_F(WelcomeViewsTest, TheRecentMenuActsOnItsOwnRow)
{
    addThreeRecents();
    git.hold(u"open"_s);
    app->setSelectedRecentRepoPath(u"/srv/c"_s);
    WelcomeSidebarView sidebar(*app, recordingSheets());
    // Made without a parent, so the unique_ptr is what deletes the menu.
    std::unique_ptr<QMenu> menu(sidebar.makeRecentMenu(u"/srv/a"_s, nullptr));
    QStringList texts;
    // The separator takes index 2 in the action list, which is why the fetch and pull entries are
    // triggered at 3 and 4.
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(texts, (QStringList{u"Open"_s, u"Remove from Recent"_s, u"-"_s, u"Fetch and Open"_s, u"Pull and Open"_s}));

    menu->actions().at(0)->trigger();
    EXPECT_EQ(openCalls(), QStringList{u"/srv/a"_s});
    // Removing a row other than the selected one keeps the selection on /srv/c.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(paths(app->recentRepositories()), (QStringList{u"/srv/c"_s, u"/srv/b/"_s}));
    EXPECT_EQ(app->selectedRecentRepoPath(), u"/srv/c"_s);
    EXPECT_TRUE(uiLines().isEmpty());

    // The open that comes with a fetch or a pull, for the menu's own path.
    menu->actions().at(3)->trigger();
    menu->actions().at(4)->trigger();
    // The path was removed from the recents before the last two actions, yet both still open it:
    // the menu keeps its own path.
    EXPECT_EQ(openCalls(), (QStringList{u"/srv/a"_s, u"/srv/a"_s, u"/srv/a"_s}));
    const QStringList repoLines = sink.lines(u"repo"_s, Log::Level::info);
    EXPECT_TRUE(repoLines.contains(u"op=repo.openWithFetch"_s)) << repoLines.join(u'|').toStdString();
    EXPECT_TRUE(repoLines.contains(u"op=repo.openWithPull"_s)) << repoLines.join(u'|').toStdString();
}

// The tester is attached while the model is empty, so the later insertions and the removal are
// checked for consistent row signals. Fatal mode aborts at the first violation.
TEST_F(WelcomeViewsTest, RecentModelPassesTheModelTester)
{
    RecentRepositoriesModel model(app.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    addThreeRecents();
    EXPECT_EQ(model.index(1).data(RecentRepositoriesModel::PathRole).toString(), u"/srv/b/"_s);
    EXPECT_EQ(model.rowOfPath(u"/srv/a"_s), 2);
    // An unknown path gives -1, not row 0, so callers can tell it from the newest entry.
    EXPECT_EQ(model.rowOfPath(u"/srv/x"_s), -1);
    // The root path has no last part to use as a name, so the whole path is displayed.
    RepoEntry root;
    root.path = u"/"_s;
    app->addToRecents(root.path, root);
    EXPECT_EQ(model.index(0).data().toString(), u"/"_s);
    app->removeRecent(u"/srv/b/"_s);
    // Three recents plus the root, less the one removed, leave three.
    EXPECT_EQ(model.rowCount(), 3);
}

// Saves both views in both schemes. The selection is set before the sidebar is built, so the
// closing check also shows that a new sidebar takes it over from the model and still has it after
// the scheme changes.
TEST_F(WelcomeViewsTest, RendersLightAndDark)
{
    addThreeRecents();
    app->setSelectedRecentRepoPath(u"/srv/b/"_s);
    WelcomeDetailView detail(*app, recordingSheets());
    WindowTheme::attach(&detail, &theme.engine());
    saveLightAndDarkScreenshots(detail, u"welcome-detail"_s, QSize(900, 640));
    WelcomeSidebarView sidebar(*app, recordingSheets());
    WindowTheme::attach(&sidebar, &theme.engine());
    saveLightAndDarkScreenshots(sidebar, u"welcome-sidebar"_s, QSize(240, 480));
    EXPECT_EQ(sidebar.recentList()->selectionModel()->selectedIndexes().size(), 1);
}

} // namespace
