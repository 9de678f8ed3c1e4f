/*
 * Checks a widget that stacks a symbol tile, a heading, a prose line and an optional button in a
 * centred column. The parameterised cases cover how the accessible name is joined; the fixture
 * tests cover wrapping, fonts, button placement and palette colours. Where geometry is measured,
 * the order is build, resize, show, then flush the posted events, because sizes read earlier may
 * predate the layout pass. Child labels are reached by position, so the checks rely on the heading
 * being created before the prose.
 */
#include "Views/DesignSystem/TEmptyState.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QLabel>

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    QString heading;
    QString prose;
    QString name;
};

class TEmptyStateNames : public testing::TestWithParam<NameCase>
{
};

// The separator stays when a half is empty: no heading with "Nothing here." gives ". Nothing
// here.", and two empty texts give ". ".
TEST_P(TEmptyStateNames, JoinHeadingAndProseWithAFullStop)
{
    const NameCase &row = GetParam();
    TestThemeEngine theme;
    TEmptyState state(row.heading, row.prose, nullptr);
    EXPECT_EQ(state.accessibleName(), row.name);
}

INSTANTIATE_TEST_SUITE_P(Texts, TEmptyStateNames,
                         testing::Values(NameCase{u"No stashes"_s, u"Stash changes to see them here."_s,
                                                  u"No stashes. Stash changes to see them here."_s},
                                         NameCase{QString(), u"Nothing here."_s, u". Nothing here."_s},
                                         NameCase{u"No tags"_s, QString(), u"No tags. "_s},
                                         NameCase{QString(), QString(), u". "_s}));

class TEmptyStateWidget : public testing::Test
{
protected:
    // findChildren lists children in creation order, so index 0 is the heading and 1 the prose.
    // The index must exist, since at() does not tolerate one out of range.
    QLabel *label(TEmptyState &state, int index) { return state.findChildren<QLabel *>().at(index); }
    // As a fixture member the engine is built before the test body runs and outlives the widgets
    // declared in it.
    TestThemeEngine theme;
};

TEST_F(TEmptyStateWidget, ProseWrapsAtItsWidthAndShortProseStaysNarrow)
{
    TEmptyState longState(u"No changes"_s,
                          u"Your working tree matches the last commit. Edit a file, or switch branches, and "
                          u"the changes show up here."_s,
                          nullptr);
    TEmptyState shortState(u"No changes"_s, u"All clean."_s, nullptr);
    for (TEmptyState *state : {&longState, &shortState}) {
        state->resize(600, 400);
        state->show();
    }
    // Layout requests travel as posted events; delivering them here makes the widths and positions
    // below final without running an event loop.
    QCoreApplication::sendPostedEvents();
    QLabel *longProse = label(longState, 1);
    QLabel *shortProse = label(shortState, 1);
    EXPECT_LE(longProse->width(), TEmptyState::proseMaximumWidth);
    EXPECT_GT(longProse->height(), longProse->fontMetrics().height()) << "wraps onto more lines";
    // The prose limit is a maximum, not a fixed width: a short text must shrink to its own size
    // instead of filling the column.
    EXPECT_LT(shortProse->width(), 100);
    // Centred in the column.
    EXPECT_NEAR(longProse->geometry().center().x(), 300, 1);
    // Half of the 600-pixel width is 300. QRect::center() works in integers, so a label 100 wide
    // at x 250 reports 299, hence the tolerance of 1.
    EXPECT_NEAR(shortProse->geometry().center().x(), 300, 1);
}

// A heading that fits the column is given the width it is drawn in: it stays on one line, whole.
TEST_F(TEmptyStateWidget, AHeadingThatFitsShowsWholeOnOneLine)
{
    for (const QString &text : {u"Empty repository"_s, u"No stashes"_s, u"No matches"_s, u"Loading branches…"_s}) {
        SCOPED_TRACE(text.toStdString());
        TEmptyState state(text, u"Make your first commit to get started."_s, nullptr);
        // A narrow column, so that a heading given less than its natural width would show up as a
        // wrap.
        state.resize(260, 400);
        state.show();
        QCoreApplication::sendPostedEvents();
        QLabel *heading = label(state, 0);
        const QFontMetrics metrics = heading->fontMetrics();
        const QRect contents = heading->contentsRect();
        // Without the word-wrap flag and with ample room the text cannot break, which makes this
        // the reference height for one line.
        const int oneLine = metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, text).height();
        // Repeats the measurement with wrapping on, at the width the label really got. An equal
        // height proves that no break was needed there.
        EXPECT_EQ(metrics.boundingRect(QRect(0, 0, contents.width(), 10000), Qt::TextWordWrap, text).height(), oneLine)
            << "wraps at " << contents.width();
        EXPECT_GE(contents.height(), oneLine);
    }
}

TEST_F(TEmptyStateWidget, KeepsTheCallToActionAsGivenBelowTheText)
{
    // Created without a parent and never deleted here: the state adopts it, as the parentWidget()
    // check confirms, and destroys it with its other children.
    auto *cta = new TButton(u"Open Repository"_s, TButtonKind::primary);
    TEmptyState state(u"No repository"_s, u"Open one to start."_s, cta);
    state.resize(500, 400);
    state.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(state.cta(), cta);
    EXPECT_EQ(cta->parentWidget(), &state);
    EXPECT_EQ(cta->kind(), TButtonKind::primary);
    EXPECT_EQ(cta->size(), cta->sizeHint());
    // QRect::bottom() is top + height - 1, so + 1 gives the first row below the prose and 12 is
    // the gap. Prose at top 200 and 18 high has bottom 217, which puts the button at 230.
    EXPECT_EQ(cta->geometry().top(), label(state, 1)->geometry().bottom() + 1 + 12);
}

TEST_F(TEmptyStateWidget, HeadingUsesTheSerifFaceAtEighteenPoints)
{
    const QFont font = TEmptyState::headingFont();
    EXPECT_EQ(font.families(), (QStringList{u"New York"_s, u"DejaVu Serif"_s, u"serif"_s}));
    // The eighteen in the test's name times 0.75 is 13.5.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 13.5);
    TEmptyState state(u"No tags"_s, u"Create one from a commit."_s, nullptr);
    // Qt passes a parent's font down to its children unless they set their own, so a large
    // monospaced font here would expose a heading that merely inherits.
    state.setFont(QFont(u"DejaVu Sans Mono"_s, 30));
    EXPECT_EQ(label(state, 0)->font().families(), font.families()) << "the surrounding font does not reach it";
    EXPECT_DOUBLE_EQ(label(state, 0)->font().pointSizeF(), 13.5);
}

TEST_F(TEmptyStateWidget, RecoloursTileAndTextsWithThePalette)
{
    TEmptyState state(u"No stashes"_s, u"Nothing saved."_s, nullptr);
    WindowTheme::attach(&state, &theme.engine());
    setScheme(state, ColorScheme::light);
    // The preview comes after the widget is built and attached, so the colours below must arrive
    // through a live update, not from construction.
    theme->preview(TovikTheme::tunPerde());
    const ThemeTokens &tokens = TovikTheme::tunPerde().palette.light;
    auto *tile = state.findChild<TSymbol *>();
    EXPECT_EQ(tile->name(), u"tray"_s);
    EXPECT_EQ(tile->size(), QSize(56, 56));
    EXPECT_EQ(tile->symbolSize(), 22);
    EXPECT_EQ(tile->color(), tokens.fg3);
    EXPECT_EQ(label(state, 0)->palette().color(QPalette::WindowText), tokens.fg);
    EXPECT_EQ(label(state, 1)->palette().color(QPalette::WindowText), tokens.fg3);

    // The tile pointer found earlier is used again after the switch, so recolouring has to happen
    // in place; rebuilding the children would leave it dangling.
    setScheme(state, ColorScheme::dark);
    EXPECT_EQ(tile->color(), TovikTheme::tunPerde().palette.dark.fg3);
    EXPECT_EQ(label(state, 0)->palette().color(QPalette::WindowText), TovikTheme::tunPerde().palette.dark.fg);
}

} // namespace
