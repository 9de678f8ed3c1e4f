/*
 * Drives the appearance settings tab over a real theme engine, with a fake file chooser and
 * preferences kept in a temporary folder. The static text and sorting helpers are checked first,
 * as tables without a tab. The fixture then imports two user themes before a tab exists, and each
 * test calls makeTab() when its engine is ready. Control is followed both ways: clicks and picker
 * choices must reach the engine or the view model, and changes made there directly must show up in
 * the tab.
 */
#include "Views/Settings/AppearanceSettingsTab.h"

#include "Models/AppearancePalettes.h"
#include "Models/ThemeFonts.h"
#include "Models/TovikTheme.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "Views/DesignSystem/ThemeCardView.h"
#include "Views/DesignSystem/ThemePickerView.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeFileChooser.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// --- The size text and the family order

struct SizeCase
{
    double offset;
    QString text;
};

void PrintTo(const SizeCase &row, std::ostream *os) { *os << row.offset; }

class SizeValueText : public testing::TestWithParam<SizeCase> {};

// The digits come from the offset cut towards zero, the plus from the offset itself. So 0.5 gives
// "+0pt", but -0.5 gives "0pt": it is negative, gets no plus, and its whole part has no minus.
// -2.9 gives "-2pt".
TEST_P(SizeValueText, ShowsTheWholePartWithItsSign)
{
    EXPECT_EQ(AppearanceSettingsTab::sizeValueText(GetParam().offset), GetParam().text);
}

// Values with no 64-bit whole part fall back to "+0pt": NaN, the infinities, and 1e19, which is
// above the limit of about 9.22e18. 1e18 still fits and is written out in full.
INSTANTIATE_TEST_SUITE_P(Rows, SizeValueText,
                         testing::Values(SizeCase{0, u"+0pt"_s}, SizeCase{3, u"+3pt"_s}, SizeCase{-2, u"-2pt"_s},
                                         SizeCase{0.5, u"+0pt"_s}, SizeCase{-0.5, u"0pt"_s},
                                         SizeCase{-2.9, u"-2pt"_s}, SizeCase{8, u"+8pt"_s},
                                         SizeCase{-4, u"-4pt"_s},
                                         SizeCase{std::numeric_limits<double>::quiet_NaN(), u"+0pt"_s},
                                         SizeCase{std::numeric_limits<double>::infinity(), u"+0pt"_s},
                                         SizeCase{-std::numeric_limits<double>::infinity(), u"+0pt"_s},
                                         SizeCase{1e19, u"+0pt"_s}, SizeCase{-1e19, u"+0pt"_s},
                                         SizeCase{1e18, u"+1000000000000000000pt"_s}));

struct SortCase
{
    QStringList families;
    QStringList sorted;
};

void PrintTo(const SortCase &row, std::ostream *os) { *os << row.families.join(u',').toStdString(); }

class FamilyOrder : public testing::TestWithParam<SortCase> {};

// Comparison is by UTF-16 code unit, not by locale: "Z" (5A) comes before "a" (61), and "Ä" (C4)
// after "b" (62). In the second row the decomposed name compares as "Äx" and lands after "Äb";
// uncomposed, its leading "A" (41) would put it first.
TEST_P(FamilyOrder, IsByCodeUnitAfterComposition)
{
    EXPECT_EQ(AppearanceSettingsTab::sortedFamilies(GetParam().families), GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FamilyOrder,
    testing::Values(SortCase{{u"b"_s, u"Zed"_s, u"a"_s, u"Äb"_s}, {u"Zed"_s, u"a"_s, u"b"_s, u"Äb"_s}},
                    // A decomposed "Ä" sorts as the composed one, and keeps its own spelling.
                    SortCase{{u"A\u0308x"_s, u"b"_s, u"Äb"_s}, {u"b"_s, u"Äb"_s, u"A\u0308x"_s}},
                    SortCase{{}, {}}));

// --- The tab over a real engine

QByteArray shippedTheme()
{
    QFile file(u":/Themes/tovik.theme.json"_s);
    // A missing resource gives empty bytes, which SetUp() turns into a failure before a test body
    // runs.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shipped theme under another id and name, with its own keyword colour.
QByteArray themeBytes(const QString &id, const QString &name, const QString &keyword = u"#AF52DE"_s)
{
    QJsonObject object = QJsonDocument::fromJson(shippedTheme()).object();
    object.insert(u"id"_s, id);
    object.insert(u"name"_s, name);
    // QJsonObject values are copies, so each changed level has to be inserted back into its
    // parent: syntax into colors, then colors into the whole object. Without that the new keyword
    // colour would be lost.
    QJsonObject colors = object.value(u"colors"_s).toObject();
    QJsonObject syntax = colors.value(u"syntax"_s).toObject();
    syntax.insert(u"keyword"_s, keyword);
    colors.insert(u"syntax"_s, syntax);
    object.insert(u"colors"_s, colors);
    return QJsonDocument(object).toJson();
}

// Keeps the order of the cards, so comparing the result checks the order of the rows too.
QStringList idsOf(const QList<ThemeCardView *> &cards)
{
    QStringList ids;
    for (const ThemeCardView *card : cards)
        ids.append(card->theme().id);
    return ids;
}

class AppearanceSettingsTabTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(shippedTheme().isEmpty());
        // The order of these two imports matters: tests take "ocean" as the first external theme
        // and "ember" as the last, and expect the rows in that order.
        engine->importTheme(source(u"one.json"_s, themeBytes(u"ocean"_s, u"Ocean"_s, u"#0A84FF"_s)));
        engine->importTheme(source(u"two.json"_s, themeBytes(u"ember"_s, u"Ember"_s, u"#FF453A"_s)));
    }

    // Called by each test rather than by SetUp(), so that a test can change the engine before the
    // tab is built.
    void makeTab()
    {
        tab = std::make_unique<AppearanceSettingsTab>(&general, &engine.engine(), files.chooser());
        WindowTheme::attach(tab.get(), &engine.engine());
        tab->resize(620, 900);
    }

    // A theme file outside the themes folder, as the user picks it.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = sources.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The answer must be given before the click, because the click is what asks the chooser. A
    // click without a new answer counts as a cancel.
    void import(const QString &path)
    {
        files.answer(path);
        QTest::mouseClick(tab->importButton(), Qt::LeftButton);
    }

    // Searches the tree afresh on each call and gives null once the row is gone, so a test need
    // not keep a card pointer across a change of rows.
    ThemeCardView *card(const QString &id) const
    {
        return tab->findChild<ThemeCardView *>(u"settings.appearance.theme-card."_s + id);
    }

    // Returns a list rather than one id, so that two cards marked at once would show up as a
    // failure.
    QStringList selectedIDs() const
    {
        QStringList ids;
        for (ThemeCardView *card : tab->customThemeCards()) {
            if (card->isSelected())
                ids.append(card->theme().id);
        }
        return ids;
    }

    // The arrow reaches the ThemeEngine itself; the dot reaches the helper around it, such as its
    // themes folder and preferences.
    TestThemeEngine engine;
    QTemporaryDir folder;
    QTemporaryDir sources;
    // Built from folder, so it must be declared after it. This store backs the general settings
    // and is a different object from engine.preferences().
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    LocalizationManager localization{preferences};
    GeneralSettingsViewModel general{preferences, nullptr, localization, nullptr};
    FakeFileChooser files;
    // Declared last and so destroyed first, while the engine, view model and chooser it was given
    // pointers to are still alive.
    std::unique_ptr<AppearanceSettingsTab> tab;
};

TEST_F(AppearanceSettingsTabTest, ShowsTheSectionsAndOneRowPerUserTheme)
{
    makeTab();
    EXPECT_EQ(tab->objectName(), u"settings.appearance.form"_s);
    for (const QString &name : {u"settings.general.appearance-picker"_s, u"settings.appearance.mono-font-picker"_s,
                                u"settings.appearance.ui-font-picker"_s})
        EXPECT_NE(tab->findChild<QWidget *>(name), nullptr) << name.toStdString();
    EXPECT_NE(tab->themePicker(), nullptr);
    EXPECT_EQ(idsOf(tab->customThemeCards()), (QStringList{u"ocean"_s, u"ember"_s}));
    // The tab is never shown here, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the text would appear if the tab were shown.
    EXPECT_FALSE(tab->noCustomThemesText()->isVisibleTo(tab.get()));
    EXPECT_FALSE(tab->importErrorText()->isVisibleTo(tab.get()));

    // The card stands for the user's theme: its name and six of its colours.
    ThemeCardView *ocean = card(u"ocean"_s);
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->theme().name, u"Ocean"_s);
    ASSERT_EQ(ocean->swatches().size(), 6);
    EXPECT_EQ(ocean->swatches().first(), QColor(u"#0A84FF"_s));
    const Theme &theme = engine->externalThemes().first();
    // The order is part of the check: keyword, string, addition, deletion, local branch, tag. The
    // first is the 0A84FF that SetUp() gave to "ocean".
    EXPECT_EQ(ocean->swatches(),
              (QList<QColor>{theme.colors.syntax.keyword.color(), theme.colors.syntax.string.color(),
                             theme.colors.diff.addition.color(), theme.colors.diff.deletion.color(),
                             theme.colors.refs.localBranch.color(), theme.colors.refs.tag.color()}));
    EXPECT_EQ(tab->removeButton(u"ocean"_s)->accessibleName(), u"Remove theme Ocean"_s);
    // Importing a theme does not make it current, so no card is marked yet.
    EXPECT_TRUE(selectedIDs().isEmpty());
}

TEST_F(AppearanceSettingsTabTest, WithoutUserThemesTheSectionSaysSo)
{
    // A second engine without imports. It is declared before the tab that points to it and so
    // outlives it.
    TestThemeEngine bare;
    AppearanceSettingsTab empty(&general, &bare.engine(), files.chooser());
    EXPECT_TRUE(empty.customThemeCards().isEmpty());
    EXPECT_TRUE(empty.noCustomThemesText()->isVisibleTo(&empty));
    EXPECT_EQ(empty.noCustomThemesText()->text(), u"No custom themes installed."_s);
    EXPECT_TRUE(empty.importButton()->isVisibleTo(&empty));
}

TEST_F(AppearanceSettingsTabTest, ImportAddsOrMovesARowAndNeverChangesTheCurrentTheme)
{
    makeTab();
    const QString current = engine->currentTheme().id;

    import(source(u"fresh.json"_s, themeBytes(u"fresh"_s, u"Fresh"_s)));
    EXPECT_EQ(idsOf(tab->customThemeCards()), (QStringList{u"ocean"_s, u"ember"_s, u"fresh"_s}));
    EXPECT_EQ(files.requests().last().filter, u"JSON (*.json)"_s);

    import(source(u"ocean2.json"_s, themeBytes(u"ocean"_s, u"Deep Ocean"_s)));
    // An import with a known id replaces that theme and puts it at the end: ocean, ember, fresh
    // becomes ember, fresh, ocean, still three rows.
    EXPECT_EQ(idsOf(tab->customThemeCards()), (QStringList{u"ember"_s, u"fresh"_s, u"ocean"_s}));
    EXPECT_EQ(card(u"ocean"_s)->theme().name, u"Deep Ocean"_s);
    EXPECT_EQ(engine->currentTheme().id, current);
    EXPECT_FALSE(tab->importErrorText()->isVisibleTo(tab.get()));

    // Cancel changes nothing.
    QTest::mouseClick(tab->importButton(), Qt::LeftButton);
    EXPECT_EQ(tab->customThemeCards().size(), 3);
}

TEST_F(AppearanceSettingsTabTest, AnImportErrorStaysUnderTheButtonAfterALaterSuccess)
{
    makeTab();
    import(source(u"broken.json"_s, "{ not json"));
    EXPECT_TRUE(tab->importErrorText()->isVisibleTo(tab.get()));
    // Kept to show that the later successful import neither clears nor rewrites the message.
    const QString error = tab->importErrorText()->text();
    EXPECT_TRUE(error.startsWith(u"Invalid theme file"_s)) << error.toStdString();
    EXPECT_EQ(tab->importErrorText()->palette().color(QPalette::WindowText), SettingsForm::errorColor(tab.get()));
    EXPECT_EQ(tab->customThemeCards().size(), 2);

    import(source(u"fresh.json"_s, themeBytes(u"fresh"_s, u"Fresh"_s)));
    EXPECT_EQ(tab->customThemeCards().size(), 3);
    EXPECT_EQ(tab->importErrorText()->text(), error);
    EXPECT_TRUE(tab->importErrorText()->isVisibleTo(tab.get()));
}

TEST_F(AppearanceSettingsTabTest, AThemeIdThatLeavesTheFolderIsRefusedAndWritesNothing)
{
    makeTab();
    // The folder already holds the two imported themes, so the listing is compared with an earlier
    // one and not with an empty list.
    const QStringList before = QDir(engine.themesFolder()).entryList(QDir::Files);
    import(source(u"escape.json"_s, themeBytes(u"../../escape"_s, u"Escape"_s)));
    EXPECT_EQ(tab->importErrorText()->text(), u"Invalid theme id: ../../escape"_s);
    EXPECT_EQ(QDir(engine.themesFolder()).entryList(QDir::Files), before);
    // Resolves the place the id would lead to, two levels above the themes folder, which the
    // listing above cannot see.
    EXPECT_FALSE(QFile::exists(QDir(engine.themesFolder()).absoluteFilePath(u"../../escape.theme.json"_s)));
    EXPECT_EQ(tab->customThemeCards().size(), 2);
}

TEST_F(AppearanceSettingsTabTest, ClickingACardMakesItTheOnlySelectedOneAndStoresNothing)
{
    makeTab();
    QTest::mouseClick(card(u"ember"_s), Qt::LeftButton);
    EXPECT_EQ(engine->currentTheme().id, u"ember"_s);
    EXPECT_EQ(selectedIDs(), QStringList{u"ember"_s});
    QTest::mouseClick(card(u"ocean"_s), Qt::LeftButton);
    EXPECT_EQ(selectedIDs(), QStringList{u"ocean"_s});
    // A click changes the engine's current theme but must not write the choice to its preferences.
    EXPECT_FALSE(engine.preferences().string(u"selectedThemeID"_s).has_value());

    // Another theme made current elsewhere takes the mark away.
    engine->setCurrentTheme(engine->builtInThemes().first());
    EXPECT_TRUE(selectedIDs().isEmpty());
}

// A user's theme gets the card a catalogue theme gets: drawn in a palette (the saved one's
// surfaces with the theme's own accent) for the window's light or dark, not in the window's
// colours; its outline is the theme's accent.
TEST_F(AppearanceSettingsTabTest, AUserThemesCardIsDrawnLikeACatalogueCard)
{
    // Preview and commit come before makeTab(), so the cards are first built with this palette as
    // the saved one.
    engine->preview(TovikTheme::shoq());
    engine->commit();
    makeTab();
    ThemeCardView *ocean = card(u"ocean"_s);
    ASSERT_NE(ocean, nullptr);
    const QColor accent = engine->externalThemes().first().colors.general.accent.color();
    for (ColorScheme mode : {ColorScheme::light, ColorScheme::dark}) {
        // The mode is set on the card directly here; the later setScheme() calls check that the
        // window passes its own mode on.
        ocean->setMode(mode);
        const ThemeTokens &shoq = mode == ColorScheme::dark ? TovikTheme::shoq().palette.dark
                                                            : TovikTheme::shoq().palette.light;
        EXPECT_EQ(ocean->tokens().panel, shoq.panel);
        EXPECT_EQ(ocean->tokens().fg, shoq.fg);
        EXPECT_EQ(ocean->tokens().stroke, shoq.stroke);
        // The one token here that must not follow the palette: it is the theme's own accent in
        // both modes.
        EXPECT_EQ(ocean->tokens().accent, accent);
    }

    // The cards follow the window between light and dark.
    setScheme(*tab, ColorScheme::dark);
    EXPECT_EQ(card(u"ocean"_s)->mode(), ColorScheme::dark);
    setScheme(*tab, ColorScheme::light);
    EXPECT_EQ(card(u"ocean"_s)->mode(), ColorScheme::light);

    // Another saved palette gives the cards its surfaces.
    engine->saveSnapshot();
    engine->preview(TovikTheme::aiqyn());
    engine->commit();
    // The light tokens are the right ones to compare, since the window was last switched back to
    // light.
    EXPECT_EQ(card(u"ocean"_s)->tokens().panel, TovikTheme::aiqyn().palette.light.panel);
}

TEST_F(AppearanceSettingsTabTest, RemovingTheCurrentThemeDropsItsRowAndFileAndFallsBack)
{
    makeTab();
    // Makes "ember" current first, so that removing it also forces the engine to choose another
    // theme.
    QTest::mouseClick(card(u"ember"_s), Qt::LeftButton);
    const QString file = QDir(engine.themesFolder()).filePath(u"ember.theme.json"_s);
    ASSERT_TRUE(QFile::exists(file));

    QTest::mouseClick(tab->removeButton(u"ember"_s), Qt::LeftButton);

    EXPECT_EQ(idsOf(tab->customThemeCards()), QStringList{u"ocean"_s});
    EXPECT_EQ(card(u"ember"_s), nullptr);
    EXPECT_FALSE(QFile::exists(file));
    // The fallback is the first built-in theme, which has no card among the user themes, so none
    // is marked afterwards.
    EXPECT_EQ(engine->currentTheme().id, engine->builtInThemes().first().id);
    EXPECT_TRUE(selectedIDs().isEmpty());
}

TEST_F(AppearanceSettingsTabTest, TheSliderWritesTheOffsetAndThePreviewsGrow)
{
    makeTab();
    // Taken before the slider moves, so that growth is compared and the theme's own body size does
    // not matter.
    const double before = tab->bodyPreview()->font().pointSizeF();
    EXPECT_EQ(tab->sizeValue()->text(), u"+0pt"_s);

    // setValue() emits valueChanged even when called from code, so no extra signal is needed,
    // unlike with the combo boxes below.
    tab->sizeSlider()->setValue(3);

    EXPECT_EQ(engine->fontSizeOffset(), 3);
    EXPECT_EQ(tab->sizeValue()->text(), u"+3pt"_s);
    EXPECT_DOUBLE_EQ(tab->bodyPreview()->font().pointSizeF() - before, fontSizeFromPoints(3));
    EXPECT_EQ(tab->codeSizePreview()->font(), tab->codeFontPreview()->font());
    EXPECT_EQ(engine.preferences().real(u"themeFontSize"_s), std::optional(3.0));

    // An offset from elsewhere: shown truncated; the previews never go below 8.
    engine->setFontSizeOffset(-4);
    EXPECT_EQ(tab->sizeSlider()->value(), -4);
    EXPECT_EQ(tab->sizeValue()->text(), u"-4pt"_s);
    const ThemeFonts &fonts = engine->currentTheme().fonts.value_or(ThemeFonts::defaults());
    // The floor applies to the points before conversion. A caption of 10 with an offset of -4
    // would come to 6 and is drawn at 8.
    EXPECT_DOUBLE_EQ(tab->captionPreview()->font().pointSizeF(),
                     fontSizeFromPoints(std::max(fonts.caption.size - 4, 8.0)));
    engine->setFontSizeOffset(-0.5);
    EXPECT_EQ(tab->sizeValue()->text(), u"0pt"_s);
    // The slider holds whole numbers only. If it wrote its position back while following the
    // engine, the half point would be lost.
    EXPECT_EQ(engine->fontSizeOffset(), -0.5);
}

TEST_F(AppearanceSettingsTabTest, FontPickersFollowTheEngineAndWriteOverrides)
{
    makeTab();
    tab->loadAvailableFonts();
    const QStringList families = tab->availableUIFonts();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families, AppearanceSettingsTab::sortedFamilies(families));
    // Each fixed-width family must also be in the full list, since the first list is a subset of
    // the second.
    for (const QString &mono : tab->availableMonoFonts())
        EXPECT_TRUE(families.contains(mono)) << mono.toStdString();

    QComboBox *ui = tab->uiFontPicker();
    EXPECT_EQ(ui->itemText(0), u"System Default"_s);
    EXPECT_EQ(ui->currentIndex(), 0);
    // Two entries more than the families: "System Default" at index 0 and one other.
    EXPECT_EQ(ui->count(), families.size() + 2);

    const QString family = families.last();
    ui->setCurrentIndex(ui->findData(family));
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to stand for that choice.
    Q_EMIT ui->activated(ui->currentIndex());
    EXPECT_EQ(engine->uiFontFamily(), std::optional(family));
    EXPECT_EQ(tab->bodyPreview()->font().family(), QFont(family).family());

    ui->setCurrentIndex(0);
    Q_EMIT ui->activated(0);
    // Index 0 removes the override altogether instead of storing a family name.
    EXPECT_EQ(engine->uiFontFamily(), std::nullopt);

    // A family the list lacks: no entry shown, and the engine keeps it.
    engine->setMonoFontFamily(u"No Such Mono"_s);
    // An index of -1 shows an empty picker. Falling back to index 0 would claim the system default
    // while the engine still has an override.
    EXPECT_EQ(tab->monoFontPicker()->currentIndex(), -1);
    EXPECT_EQ(engine->monoFontFamily(), std::optional(u"No Such Mono"_s));
    engine->setUIFontFamily(family);
    EXPECT_EQ(ui->currentData().toString(), family);
}

TEST_F(AppearanceSettingsTabTest, DarkIsOnlyAnEditUntilTheWindowApplies)
{
    makeTab();
    // Compared after the choice to show that picking "dark" leaves the application's palette
    // alone.
    const QPalette before = qApp->palette();
    QComboBox *picker = tab->appearancePicker();
    EXPECT_EQ(picker->currentData().toString(), u"system"_s);
    picker->setCurrentIndex(picker->findData(u"dark"_s));
    Q_EMIT picker->activated(picker->currentIndex());
    EXPECT_EQ(general.appearance(), u"dark"_s);
    EXPECT_EQ(qApp->palette(), before);
    // The edit lives in the view model only; nothing has been stored, which is why revert() can
    // bring back "system".
    EXPECT_FALSE(preferences.string(u"appearance"_s).has_value());

    general.revert();
    EXPECT_EQ(picker->currentData().toString(), u"system"_s);
    // A value without an entry must clear the selection instead of leaving "system" shown.
    general.setAppearance(u"sepia"_s);
    EXPECT_EQ(picker->currentIndex(), -1);
}

TEST_F(AppearanceSettingsTabTest, RendersLightAndDark)
{
    makeTab();
    // The last external theme is "ember", so the picture has one marked card; the broken import
    // then adds the error text.
    engine->setCurrentTheme(engine->externalThemes().last());
    import(source(u"broken.json"_s, "{ not json"));
    saveLightAndDarkScreenshots(*tab, u"settings-appearance"_s, QSize(620, 1100));
    // Neither the failed import nor the switch between light and dark may move the mark.
    EXPECT_EQ(selectedIDs(), QStringList{u"ember"_s});
}

} // namespace
