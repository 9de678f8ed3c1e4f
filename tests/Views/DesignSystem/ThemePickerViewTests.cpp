/*
 * Checks how many theme cards fit side by side, then drives a real picker against a test theme
 * engine. A click on a card goes to the engine as a preview, and the tests read the result back
 * from the engine's pending and saved ids and from the cards' accessible description. The mode
 * switch is a second, separate state: it changes the scheme the cards are drawn in and must leave
 * the engine alone. Geometry and clicks need the picker sized and shown first, while selection and
 * mode can be read from one that was never shown.
 */
#include "Views/DesignSystem/ThemePickerView.h"

#include "Models/AppearancePalettes.h"
#include "Services/Preferences.h"
#include "Views/DesignSystem/ThemeCardGridLayout.h"
#include "Views/DesignSystem/ThemeCardView.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ColumnsCase
{
    int width;
    // Written as count, card width, then the empty space left of the first column.
    ThemeCardGridLayout::Columns columns;
};

class ThemeCardGridColumns : public testing::TestWithParam<ColumnsCase>
{
};

TEST_P(ThemeCardGridColumns, FitAsManyColumnsAsTheWidthHolds)
{
    EXPECT_EQ(ThemeCardGridLayout::columnsFor(GetParam().width), GetParam().columns);
}

// With a gap of 10, a further column fits once each can be 100 wide: 209 is one short of 100 + 10
// + 100, so it gets a single card capped at 140, with (209 - 140) / 2 = 34 before it. At 1000,
// nine columns share 1000 - 80 = 920, which gives 102 each and leaves 2 pixels, 1 of them on the
// left. At 319, two cards of 140 and their gap take 290, and half of the remaining 29 rounds down
// to 14. Below 100 the one card shrinks with the width.
INSTANTIATE_TEST_SUITE_P(Widths, ThemeCardGridColumns,
                         testing::Values(ColumnsCase{99, {1, 99, 0}}, ColumnsCase{100, {1, 100, 0}},
                                         ColumnsCase{209, {1, 140, 34}}, ColumnsCase{210, {2, 100, 0}},
                                         ColumnsCase{230, {2, 110, 0}}, ColumnsCase{600, {5, 112, 0}},
                                         // Columns stop growing at 140 and are centred.
                                         ColumnsCase{1000, {9, 102, 1}}, ColumnsCase{319, {2, 140, 14}}));

class ThemePickerTest : public testing::Test
{
protected:
    // Looks the card up by its object name, which ends in the theme id; the result is null when no
    // card has that id.
    ThemeCardView *card(ThemePickerView &picker, const QString &id)
    {
        return picker.findChild<ThemeCardView *>(u"settings.appearance.theme-card."_s + id);
    }

    // Reads the mark from the accessible description, so these tests also hold the picker to what
    // it tells a screen reader. The ids come in card order, and a list is returned so that a
    // second marked card would show up as a failure.
    QStringList selectedIDs(ThemePickerView &picker)
    {
        QStringList ids;
        for (ThemeCardView *view : picker.cards()) {
            if (view->accessibleDescription() == u"selected"_s)
                ids.append(view->theme().id);
        }
        return ids;
    }

    void show(ThemePickerView &picker)
    {
        picker.resize(480, 500);
        picker.show();
        // No event loop runs here, so posted layout events are delivered by hand before a test
        // clicks or measures.
        QCoreApplication::sendPostedEvents();
    }

    TestThemeEngine theme;
};

TEST_F(ThemePickerTest, HasTheModeSwitchAndEveryCatalogueCardInOrder)
{
    ThemePickerView picker(&theme.engine());
    EXPECT_EQ(picker.objectName(), u"settings.appearance.theme-picker-v2"_s);
    auto *modes = picker.findChild<QWidget *>(u"settings.appearance.mode-picker"_s);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->accessibleName(), u"Preview mode"_s);
    EXPECT_LE(modes->maximumWidth(), 220);
    QStringList segments;
    for (const QString &name : {u"system"_s, u"light"_s, u"dark"_s})
        segments.append(modes->findChild<QToolButton *>(u"settings.appearance.mode-picker."_s + name)->text());
    EXPECT_EQ(segments, (QStringList{u"System"_s, u"Light"_s, u"Dark"_s}));

    QStringList ids;
    for (ThemeCardView *view : picker.cards())
        ids.append(view->theme().id);
    QStringList catalogue;
    for (const TovikTheme &t : TovikTheme::catalogue())
        catalogue.append(t.id);
    EXPECT_EQ(ids, catalogue);
    // The comparison above would still pass if a theme vanished from the catalogue and the picker
    // together; the fixed count catches that.
    EXPECT_EQ(ids.size(), 23);
    for (const QString &id : catalogue)
        EXPECT_NE(card(picker, id), nullptr) << id.toStdString();
}

TEST_F(ThemePickerTest, ClickingACardPreviewsItAndMarksOnlyIt)
{
    ThemePickerView picker(&theme.engine());
    show(picker);
    EXPECT_EQ(selectedIDs(picker), QStringList{u"dala"_s}) << "the saved palette";

    ThemeCardView *shoq = card(picker, u"shoq"_s);
    // A card further down may be scrolled out of the viewport, so it is brought into view before
    // the click.
    picker.scrollArea()->ensureWidgetVisible(shoq);
    QTest::mouseClick(shoq, Qt::LeftButton, {}, shoq->rect().center());
    EXPECT_EQ(theme->pendingThemeID(), std::optional<QString>(u"shoq"_s));
    EXPECT_EQ(selectedIDs(picker), QStringList{u"shoq"_s});
    EXPECT_EQ(theme->savedThemeID(), u"dala"_s) << "the picker never commits";

    // The selected card again: another preview of the same theme, the mark stays.
    QSignalSpy snapshot(&theme.engine(), &ThemeEngine::pendingThemeIDChanged);
    QTest::mouseClick(shoq, Qt::LeftButton, {}, shoq->rect().center());
    EXPECT_EQ(snapshot.count(), 1) << "previewed again";
    EXPECT_EQ(selectedIDs(picker), QStringList{u"shoq"_s});

    // Reverting drops the preview, and the mark has to go back to the saved theme without another
    // click.
    theme->revert();
    EXPECT_EQ(selectedIDs(picker), QStringList{u"dala"_s});
}

TEST_F(ThemePickerTest, FollowsTheSavedChoice)
{
    ThemePickerView picker(&theme.engine());
    theme->saveSnapshot();
    theme->preview(TovikTheme::qara());
    theme->commit();
    EXPECT_EQ(selectedIDs(picker), QStringList{u"qara"_s});
}

TEST_F(ThemePickerTest, AnUnknownSavedIdMarksNoCard)
{
    // The id is stored before a second engine is built on the same preferences, because the
    // fixture's own engine already exists by then.
    theme.preferences().setValue(u"tovikThemeID"_s, u"gone-theme"_s);
    ThemeEngine engine(theme.preferences(), theme.themesFolder());
    ThemePickerView picker(&engine);
    EXPECT_TRUE(selectedIDs(picker).isEmpty());
}

TEST_F(ThemePickerTest, ModeOverridesTheWindowSchemeWithoutTouchingTheEngine)
{
    ThemePickerView picker(&theme.engine());
    setScheme(picker, ColorScheme::dark);
    show(picker);
    // The spies start after the setup, so the zero counts at the end cover just the mode changes.
    QSignalSpy pending(&theme.engine(), &ThemeEngine::pendingThemeIDChanged);
    QSignalSpy tokens(&theme.engine(), &ThemeEngine::tokensChanged);

    EXPECT_EQ(picker.modeOverride(), std::nullopt);
    for (ThemeCardView *view : picker.cards())
        EXPECT_EQ(view->mode(), ColorScheme::dark);

    auto *light = picker.findChild<QToolButton *>(u"settings.appearance.mode-picker.light"_s);
    QTest::mouseClick(light, Qt::LeftButton);
    EXPECT_EQ(picker.modeOverride(), std::optional(ColorScheme::light));
    for (ThemeCardView *view : picker.cards())
        EXPECT_EQ(view->mode(), ColorScheme::light);

    auto *system = picker.findChild<QToolButton *>(u"settings.appearance.mode-picker.system"_s);
    QTest::mouseClick(system, Qt::LeftButton);
    // Back in System mode the window's scheme counts again, so it is switched both ways to show
    // that the earlier Light choice has not stuck.
    setScheme(picker, ColorScheme::light);
    for (ThemeCardView *view : picker.cards())
        EXPECT_EQ(view->mode(), ColorScheme::light) << "System follows the window";
    setScheme(picker, ColorScheme::dark);
    EXPECT_EQ(picker.cards().first()->mode(), ColorScheme::dark);

    auto *dark = picker.findChild<QToolButton *>(u"settings.appearance.mode-picker.dark"_s);
    QTest::mouseClick(dark, Qt::LeftButton);
    setScheme(picker, ColorScheme::light);
    EXPECT_EQ(picker.cards().last()->mode(), ColorScheme::dark) << "Dark whatever the window";

    EXPECT_EQ(pending.count(), 0);
    EXPECT_EQ(tokens.count(), 0);
    EXPECT_EQ(theme->pendingThemeID(), std::nullopt);
}

TEST_F(ThemePickerTest, ANewPickerStartsInSystemMode)
{
    {
        // The first picker is destroyed with its override still set, so a choice kept anywhere
        // outside the picker would show in the second one.
        ThemePickerView first(&theme.engine());
        first.setModeOverride(ColorScheme::dark);
    }
    ThemePickerView second(&theme.engine());
    EXPECT_EQ(second.modeOverride(), std::nullopt);
    EXPECT_TRUE(second.findChild<QToolButton *>(u"settings.appearance.mode-picker.system"_s)->isChecked());
}

TEST_F(ThemePickerTest, LaysCardsOutInCentredColumns)
{
    ThemePickerView picker(&theme.engine());
    show(picker);
    const int width = picker.scrollArea()->viewport()->width();
    const auto columns = ThemeCardGridLayout::columnsFor(width);
    const QList<ThemeCardView *> cards = picker.cards();
    EXPECT_EQ(cards.at(0)->geometry().left(), columns.leading);
    EXPECT_EQ(cards.at(0)->width(), columns.width);
    EXPECT_EQ(cards.at(1)->geometry().left(), columns.leading + columns.width + 10);
    // The card at index count is the first of the second row. QRect::bottom() is the last row of
    // pixels inside the rectangle, hence the 1 before the gap of 10.
    EXPECT_EQ(cards.at(columns.count)->geometry().top(), cards.at(0)->geometry().bottom() + 1 + 10);
    // Rounds up so that a part-filled last row counts: 23 cards in 4 columns give 26 / 4 = 6 rows.
    const int rows = (23 + columns.count - 1) / columns.count;
    // Gaps lie between rows only, and the extra 4 comes below the last row, since the last card's
    // top is checked without it.
    EXPECT_EQ(picker.scrollArea()->widget()->layout()->heightForWidth(width),
              rows * cards.at(0)->height() + (rows - 1) * 10 + 4);
    EXPECT_EQ(cards.last()->geometry().top(), (rows - 1) * (cards.at(0)->height() + 10));
}

TEST_F(ThemePickerTest, RendersLightAndDark)
{
    ThemePickerView picker(&theme.engine());
    theme->preview(TovikTheme::shoq());
    saveLightAndDarkScreenshots(picker, u"theme-picker"_s, QSize(520, 420));
    EXPECT_EQ(picker.cards().first()->mode(), ColorScheme::dark);
}

} // namespace
