/*
 * Tests the search bar above the commit graph through its real widgets, with keys and clicks sent
 * by QTest. The fixture loads twenty commits into a graph model, opens the search and shows a
 * themed bar on that model. Most tests act on a child widget, found by object name, and then
 * compare the model's search state with what the counter and the buttons show. Others change the
 * model directly and check that the bar follows. The last tests build a second bar inside a host
 * window, to check how it takes its theme and how it paints over another surface.
 */
#include "Views/Graph/GraphSearchBar.h"

#include "Models/CommitSearchType.h"
#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"
#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/GraphSearch.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

class GraphSearchBarTest : public Test
{
protected:
    // The order matters: the commits are loaded and the search is switched on before the bar is
    // built on the model, and the theme is attached before the bar is shown, so that its first
    // visible state is already themed.
    void SetUp() override
    {
        // Twelve commits whose subjects hold "fix", between others.
        QList<GraphCommit> list = chain(u"c"_s, 20);
        // i % 5 runs through 0 to 4, and the values 0, 1 and 2 give a "Fix" subject. That makes
        // three in each group of five, so 4 * 3 = 12 of the twenty commits.
        for (int i = 0; i < 20; ++i)
            list[i].subject = (i % 5 < 3 ? u"Fix part %1"_s : u"Tidy part %1"_s).arg(i);
        list[0].isHead = true;
        loadWith(list);
        model.search()->toggleSearch();
        bar = std::make_unique<GraphSearchBar>(&model);
        WindowTheme::attach(bar.get(), &theme.engine());
        bar->resize(700, 31);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    // Searches nested children too, and needs both the widget type and the object name to match.
    // The object names are therefore part of what these tests rely on.
    template <class T>
    T *child(const QString &name) const
    {
        return bar->findChild<T *>(name);
    }

    TestThemeEngine theme;
    // Declared after the theme so that it is destroyed first; the bar uses the theme's engine
    // while it lives. The model belongs to the base fixture and outlives both.
    std::unique_ptr<GraphSearchBar> bar;
};

TEST_F(GraphSearchBarTest, WithoutMatchesTheCounterIsGoneAndTheStepsAreOff)
{
    EXPECT_FALSE(child<QLabel>(u"graph.search-counter"_s)->isVisible());
    EXPECT_FALSE(child<QToolButton>(u"graph.search-previous"_s)->isEnabled());
    EXPECT_FALSE(child<QToolButton>(u"graph.search-next"_s)->isEnabled());
    EXPECT_EQ(child<QLineEdit>(u"graph.search-field"_s)->placeholderText(), u"Search commits..."_s);

    // Return with nothing to step through must leave the index at 0 and not move it past an empty
    // list.
    QTest::keyClick(child<QLineEdit>(u"graph.search-field"_s), Qt::Key_Return);
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
}

TEST_F(GraphSearchBarTest, TypingSearchesAndTheCounterFollowsTheSteps)
{
    auto *field = child<QLineEdit>(u"graph.search-field"_s);
    auto *counter = child<QLabel>(u"graph.search-counter"_s);
    // The keys arrive one at a time, so the search runs for "f", "fi" and "fix". The results are
    // read right afterwards without waiting, which requires the search to answer within the text
    // change itself.
    QTest::keyClicks(field, u"fix"_s);

    EXPECT_EQ(model.search()->searchQuery(), u"fix"_s);
    ASSERT_EQ(model.search()->matchingHashesOrdered().size(), 12);
    EXPECT_TRUE(counter->isVisible());
    EXPECT_EQ(counter->text(), u"1 of 12"_s);
    EXPECT_TRUE(child<QToolButton>(u"graph.search-next"_s)->isEnabled());

    // Return goes to the next match, the first time too.
    QTest::keyClick(field, Qt::Key_Return);
    // The counter is one-based while the list of matches is zero-based, so "2 of 12" belongs to
    // at(1).
    EXPECT_EQ(counter->text(), u"2 of 12"_s);
    EXPECT_EQ(model.selectedHash(), model.search()->matchingHashesOrdered().at(1));
    QTest::mouseClick(child<QToolButton>(u"graph.search-next"_s), Qt::LeftButton);
    EXPECT_EQ(counter->text(), u"3 of 12"_s);
    // Stepping back from the third match must also move the selection back, not just the counter's
    // text.
    QTest::mouseClick(child<QToolButton>(u"graph.search-previous"_s), Qt::LeftButton);
    EXPECT_EQ(counter->text(), u"2 of 12"_s);
    EXPECT_EQ(model.selectedHash(), model.search()->matchingHashesOrdered().at(1));
}

TEST_F(GraphSearchBarTest, AQueryWithoutMatchSaysNoResultsAndKeepsTheSelection)
{
    auto *field = child<QLineEdit>(u"graph.search-field"_s);
    auto *counter = child<QLabel>(u"graph.search-counter"_s);
    // In the hash scope "c1" matches c1 itself and c10 to c19, which is where the count of 11
    // comes from.
    model.search()->setSearchScope(CommitSearchType::hash);
    QTest::keyClicks(field, u"c1"_s);
    ASSERT_EQ(model.selectedHash(), std::optional<QString>(u"c1"_s));
    EXPECT_EQ(counter->text(), u"1 of 11"_s);

    // The query is now "c1x". The counter stays visible to report the failure, unlike with an
    // empty query, where it is hidden.
    QTest::keyClicks(field, u"x"_s);
    EXPECT_TRUE(counter->isVisible());
    EXPECT_EQ(counter->text(), u"No results"_s);
    EXPECT_EQ(model.selectedHash(), std::optional<QString>(u"c1"_s)) << "the commit found so far stays selected";
    EXPECT_FALSE(child<QToolButton>(u"graph.search-next"_s)->isEnabled());
    saveLightAndDarkScreenshots(*bar, u"graph-search-bar-no-results"_s, QSize(700, 31));

    // Back at "c1" the same matches must return, so the failed query may not have damaged the
    // search state.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(counter->text(), u"1 of 11"_s);
}

TEST_F(GraphSearchBarTest, ChoosingAScopeSearchesAgain)
{
    auto *scope = child<QComboBox>(u"graph.search-scope"_s);
    EXPECT_EQ(scope->count(), 7);
    EXPECT_EQ(scope->itemText(3), u"Branch / Tag"_s);
    scope->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself to stand for that choice.
    Q_EMIT scope->activated(1);
    QTest::keyClicks(child<QLineEdit>(u"graph.search-field"_s), u"ada"_s);
    ASSERT_EQ(model.search()->searchScope(), CommitSearchType::message);
    ASSERT_TRUE(model.search()->matchingHashes().isEmpty());

    // The query stays "ada" while the scope moves from message to author. The count goes from 0 to
    // 20 without another key press, so the change of scope alone must start the search again.
    scope->setCurrentIndex(2);
    Q_EMIT scope->activated(2);

    EXPECT_EQ(model.search()->searchScope(), CommitSearchType::author);
    EXPECT_EQ(model.search()->matchingHashes().size(), 20);
    EXPECT_EQ(child<QLabel>(u"graph.search-counter"_s)->text(), u"1 of 20"_s);
}

TEST_F(GraphSearchBarTest, ClosingClearsTheSearch)
{
    QTest::keyClicks(child<QLineEdit>(u"graph.search-field"_s), u"fix"_s);
    // Moves the scope away from its default first; otherwise the checks below for the scope and
    // the combo box would hold even if closing reset neither.
    model.search()->setSearchScope(CommitSearchType::message);
    QTest::mouseClick(child<QToolButton>(u"graph.search-close"_s), Qt::LeftButton);

    EXPECT_FALSE(model.search()->isSearchVisible());
    EXPECT_EQ(model.search()->searchQuery(), QString());
    EXPECT_EQ(model.search()->searchScope(), CommitSearchType::all);
    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
    EXPECT_EQ(child<QLineEdit>(u"graph.search-field"_s)->text(), QString());
    EXPECT_EQ(child<QComboBox>(u"graph.search-scope"_s)->currentIndex(), 0);
}

TEST_F(GraphSearchBarTest, ShowingTheBarFocusesTheField)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *shown = new GraphSearchBar(&model, &window);
    layout->addWidget(other);
    layout->addWidget(shown);
    // An explicit hide keeps the bar hidden when its parent window is shown, so the later show()
    // is the moment under test.
    shown->hide();
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the test has to wait for activation before
    // it looks at focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());

    shown->show();

    EXPECT_TRUE(shown->field()->hasFocus());
}

TEST_F(GraphSearchBarTest, RendersLightAndDark)
{
    model.search()->setSearchQuery(u"fix"_s);
    // Moves on to the second match, so the pictures show a counter other than the initial "1 of
    // 12". The check after the screenshots confirms that switching schemes did not disturb it.
    model.search()->nextMatch();
    saveLightAndDarkScreenshots(*bar, u"graph-search-bar"_s, QSize(700, 31));
    EXPECT_EQ(child<QLabel>(u"graph.search-counter"_s)->text(), u"2 of 12"_s);
}

// The bar is built before its window has a theme; it takes the fonts and colours of the theme its
// window gets, and follows later changes of it.
TEST_F(GraphSearchBarTest, TakesTheFontsAndColoursOfItsWindowsTheme)
{
    theme->setFontSizeOffset(3);
    theme->saveSnapshot();
    // The preview replaces the theme after the snapshot is taken, so that revert() further down
    // has an earlier state to return to.
    theme->preview(TovikTheme::shoq());
    QWidget host;
    auto *built = new GraphSearchBar(&model, &host);
    auto *field = built->findChild<QLineEdit *>(u"graph.search-field"_s);
    auto *counter = built->findChild<QLabel *>(u"graph.search-counter"_s);
    const QFont engineBody = ThemePainting::themeFont(theme.operator->(), &ThemeFonts::body);
    // Before its window has a theme the field must differ in size from the engine's body font. If
    // the sizes were equal, the comparison after attaching would prove nothing.
    ASSERT_NE(field->font().pointSizeF(), engineBody.pointSizeF()) << "the offset must show";

    // The theme is attached to the host and not to the bar, so the bar has to pick it up through
    // its window.
    WindowTheme::attach(&host, &theme.engine());
    EXPECT_EQ(field->font().pointSizeF(), engineBody.pointSizeF());
    EXPECT_EQ(counter->font().pointSizeF(), ThemePainting::themeFont(theme.operator->(), &ThemeFonts::caption).pointSizeF());
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), TovikTheme::shoq().palette.dark.fg2);

    theme->setFontSizeOffset(0);
    theme->revert();
    EXPECT_EQ(field->font().pointSizeF(), ThemePainting::themeFont(theme.operator->(), &ThemeFonts::body).pointSizeF());
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), theme->tokens(ColorScheme::dark).fg2);
}

// The bar lies on the workspace's surface, which fills itself from its palette; the hairline
// under the bar must still be drawn in the stroke colour over that surface.
TEST_F(GraphSearchBarTest, ItsHairlineShowsOverASurfaceThatFillsItself)
{
    QWidget host;
    ThemePainting::fillBackground(&host, &ThemeTokens::window);
    auto *onSurface = new GraphSearchBar(&model, &host);
    WindowTheme::attach(&host, &theme.engine());
    host.resize(700, 31);
    onSurface->resize(700, 31);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const ThemeTokens &tokens = ThemePainting::tokensOf(onSurface);
    const QImage image = host.grab().toImage();
    // Samples the bottom row of pixels, where the hairline lies, near the middle of the 700-wide
    // bar and away from its ends.
    const QColor line = image.pixelColor(350, image.height() - 1);
    const QColor surface = tokens.window;
    const double alpha = tokens.stroke.alphaF();
    // Ordinary alpha blending for one channel. With an alpha of 0.1, a stroke of 1.0 over a
    // surface of 0.2 gives 0.1 + 0.18 = 0.28. The tolerance of 2/255 allows for rounding to eight
    // bits.
    const auto blended = [alpha](double over, double under) { return over * alpha + under * (1 - alpha); };
    EXPECT_NEAR(line.redF(), blended(tokens.stroke.redF(), surface.redF()), 2.0 / 255);
    EXPECT_NEAR(line.greenF(), blended(tokens.stroke.greenF(), surface.greenF()), 2.0 / 255);
    EXPECT_NEAR(line.blueF(), blended(tokens.stroke.blueF(), surface.blueF()), 2.0 / 255);
    // A very faint stroke could blend to within the tolerance of the bare surface, so this also
    // requires that the pixel is not simply the surface colour.
    EXPECT_NE(line.rgb(), surface.rgb());
}

} // namespace
