/*
 * Drives the general settings page through its widgets and checks both directions of its binding
 * to the view model: edits reach the model at once, and the model's apply() and revert() show up
 * again in the widgets. The fixture keeps a settings file in a temporary folder; makeTab() builds
 * the model over it and then the tab over the model. A test that needs stored values writes them
 * before makeTab(). Pickers are driven by emitting activated() with an entry index, so later tests
 * rely on the entry order that the first one pins down.
 */
#include "Views/Settings/GeneralSettingsTab.h"

#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "ViewModels/GeneralSettingsViewModel.h"

#include "support/Screenshots.h"

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A model over a temporary store with no appearance controller and no engine: the tab only
// edits fields.
class GeneralSettingsTabTest : public testing::Test
{
protected:
    // The checks compare English texts, so the default locale is fixed for the test. googletest
    // calls SetUp() after constructing the fixture, so the members below were still built under
    // the earlier default.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(originalLocale); }

    // Left to the tests instead of SetUp(), so that values can be stored first. Call it once per
    // test: the tab works on a plain pointer to the model, and a second call would replace that
    // model while the first tab still exists.
    void makeTab()
    {
        model = std::make_unique<GeneralSettingsViewModel>(preferences, nullptr, localization, nullptr);
        tab = std::make_unique<GeneralSettingsTab>(model.get());
        tab->resize(560, 640);
    }

    // Returns the texts in display order, so comparing the list checks the order and number of
    // entries as well as the wording.
    QStringList entries(QComboBox *picker) const
    {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts.append(picker->itemText(i));
        return texts;
    }

    // Default-constructed, so it holds the locale that was the default when the fixture was built,
    // before SetUp() changed it.
    const QLocale originalLocale;
    // The order of these members matters: the settings file lies in dir, localization is built on
    // preferences, and the tab points to the model. Destruction runs in reverse, so the tab goes
    // before its model and the folder after both.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    LocalizationManager localization{preferences};
    std::unique_ptr<GeneralSettingsViewModel> model;
    std::unique_ptr<GeneralSettingsTab> tab;
};

TEST_F(GeneralSettingsTabTest, ShowsEveryControlWithItsNameAndEntries)
{
    makeTab();
    EXPECT_EQ(tab->objectName(), u"settings.general.form"_s);
    // findChild() also searches nested children and gives null for an unknown name; printing the
    // name tells which control is missing.
    for (const QString &name :
         {u"settings.general.language-picker"_s, u"settings.general.auto-fetch-interval"_s,
          u"settings.general.auto-prune-toggle"_s, u"settings.general.branch-space-picker"_s,
          u"settings.general.init-message-field"_s, u"settings.general.init-desc-field"_s,
          u"settings.general.init-file-picker"_s, u"settings.general.large-file-size-picker"_s,
          u"settings.general.large-file-lines-picker"_s})
        EXPECT_NE(tab->findChild<QWidget *>(name), nullptr) << name.toStdString();

    EXPECT_EQ(entries(tab->languagePicker()), (QStringList{u"English"_s, u"简体中文"_s}));
    EXPECT_EQ(entries(tab->branchSpacePicker()),
              (QStringList{u"Hyphen (-)"_s, u"Underscore (_)"_s, u"Dot (.)"_s}));
    EXPECT_EQ(entries(tab->initFilePicker()), (QStringList{u".gitkeep"_s, u"README.md"_s, u".gitignore"_s}));
    EXPECT_EQ(entries(tab->largeFileSizePicker()),
              (QStringList{u"1 MB"_s, u"2 MB"_s, u"5 MB"_s, u"10 MB"_s, u"20 MB"_s, u"50 MB"_s, u"100 MB"_s}));
    EXPECT_EQ(entries(tab->largeFileLinesPicker()),
              (QStringList{u"10K lines"_s, u"15K lines"_s, u"20K lines"_s, u"25K lines"_s, u"30K lines"_s}));

    // The defaults are shown.
    EXPECT_EQ(tab->languagePicker()->currentText(), u"English"_s);
    EXPECT_EQ(tab->autoFetchIntervalField()->text(), u"5"_s);
    EXPECT_TRUE(tab->autoPruneToggle()->isChecked());
    EXPECT_EQ(tab->branchSpacePicker()->currentText(), u"Hyphen (-)"_s);
    EXPECT_EQ(tab->initMessageField()->text(), u"Initialization"_s);
    EXPECT_EQ(tab->initFilePicker()->currentText(), u"README.md"_s);
    EXPECT_EQ(tab->largeFileSizePicker()->currentText(), u"10 MB"_s);
    EXPECT_EQ(tab->largeFileLinesPicker()->currentText(), u"15K lines"_s);

    // Section titles and row labels land in one flat list, so this checks that a text is present,
    // not where it stands. Further labels do not fail it.
    QStringList labels;
    for (QLabel *label : tab->findChildren<QLabel *>())
        labels.append(label->text());
    for (const QString &text : {u"Branch Creation"_s, u"Clone & Init"_s, u"Diff"_s, u"Language"_s,
                                u"Auto-Fetch Interval (min)"_s, u"Auto-Prune"_s, u"Replace spaces with"_s,
                                u"Init commit message"_s, u"Init commit description"_s,
                                u"Initial file for empty repos"_s, u"Large file threshold"_s,
                                u"Large file line limit"_s})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();
}

// 15 lies between the entries 10 and 20, 12 between 10K and 15K, and "zh" differs from the
// "zh-Hans" behind the Chinese entry. The pickers have to show nothing (index -1) rather than a
// near match, which would misstate what is stored.
TEST_F(GeneralSettingsTabTest, AValueNoEntryMatchesShowsNoSelectionAndSurvivesApply)
{
    preferences.setValue(u"largeFileSizeMB"_s, 15);
    preferences.setValue(u"largeFileLineCountK"_s, 12);
    preferences.setValue(u"language"_s, u"zh"_s);
    makeTab();
    EXPECT_EQ(tab->largeFileSizePicker()->currentIndex(), -1);
    EXPECT_EQ(tab->largeFileLinesPicker()->currentIndex(), -1);
    EXPECT_EQ(tab->languagePicker()->currentIndex(), -1);

    // The pickers have no selection to offer here, so the values have to come from the model's own
    // fields and not from the widgets.
    model->apply();

    EXPECT_EQ(model->largeFileSizeMB(), 15);
    EXPECT_EQ(model->largeFileLineCountK(), 12);
    EXPECT_EQ(model->language(), u"zh"_s);
    EXPECT_EQ(preferences.integer(u"largeFileSizeMB"_s), 15);
    EXPECT_EQ(tab->largeFileSizePicker()->currentIndex(), -1);

    // Choosing an entry replaces the value.
    tab->languagePicker()->activated(1);
    // Index 1 is the second entry; the model holds its language code, not the name shown in the
    // list.
    EXPECT_EQ(model->language(), u"zh-Hans"_s);
}

// A typed number reaches the model at once, in range or not, and the limit is applied in apply().
// Text that is no number leaves the last good value in place.
TEST_F(GeneralSettingsTabTest, TheIntervalFieldTakesOnlyWholeNumbersAndShowsTheClampAfterApply)
{
    makeTab();
    tab->show();
    QLineEdit *field = tab->autoFetchIntervalField();
    field->setFocus();
    // With the shown 5 selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, u"12a"_s);
    EXPECT_EQ(model->autoFetchInterval(), 12) << "\"12\" was a number, \"12a\" is not";
    field->selectAll();
    QTest::keyClicks(field, u"x"_s);
    EXPECT_EQ(model->autoFetchInterval(), 12);
    // Qt sends this signal on Return or loss of focus; emitting it by hand ends the edit while the
    // focus stays put.
    Q_EMIT field->editingFinished();
    EXPECT_EQ(field->text(), u"12"_s) << "the unreadable text gives way to the value";

    field->selectAll();
    QTest::keyClicks(field, u"120"_s);
    EXPECT_EQ(model->autoFetchInterval(), 120);
    EXPECT_EQ(field->text(), u"120"_s);
    // Brings 120 down to 60 in the model, and the field has to follow although nobody typed in it.
    model->apply();
    EXPECT_EQ(field->text(), u"60"_s);
}

TEST_F(GeneralSettingsTabTest, ControlsWriteTheirFieldsAndFollowARevert)
{
    makeTab();
    tab->show();
    tab->initFilePicker()->activated(2);
    tab->branchSpacePicker()->activated(1);
    tab->largeFileSizePicker()->activated(6);
    tab->largeFileLinesPicker()->activated(4);
    tab->autoPruneToggle()->click();
    tab->initMessageField()->setFocus();
    tab->initMessageField()->selectAll();
    QTest::keyClick(tab->initMessageField(), Qt::Key_Backspace);

    EXPECT_EQ(model->emptyRepoInitFile(), EmptyRepoInitFile::gitignore);
    EXPECT_EQ(model->branchSpaceReplacement(), u"_"_s);
    EXPECT_EQ(model->largeFileSizeMB(), 100);
    EXPECT_EQ(model->largeFileLineCountK(), 30);
    EXPECT_FALSE(model->autoPrune());
    EXPECT_EQ(model->emptyRepoInitMessage(), u""_s);
    for (const QString &key : {u"emptyRepoInitFile"_s, u"branchSpaceReplacement"_s, u"largeFileSizeMB"_s,
                               u"largeFileLineCountK"_s, u"autoPrune"_s, u"emptyRepoInitMessage"_s})
        EXPECT_FALSE(preferences.contains(key)) << "nothing is stored before Apply: " << key.toStdString();

    // Nothing was stored, so reverting lands on the defaults, and the existing widgets have to
    // show them again.
    model->revert();
    EXPECT_EQ(tab->initFilePicker()->currentText(), u"README.md"_s);
    EXPECT_EQ(tab->branchSpacePicker()->currentText(), u"Hyphen (-)"_s);
    EXPECT_EQ(tab->largeFileSizePicker()->currentText(), u"10 MB"_s);
    EXPECT_TRUE(tab->autoPruneToggle()->isChecked());
    EXPECT_EQ(tab->initMessageField()->text(), u"Initialization"_s);
}

TEST_F(GeneralSettingsTabTest, RendersLightAndDark)
{
    makeTab();
    saveLightAndDarkScreenshots(*tab, u"settings-general"_s, QSize(560, 640));
    // The test never calls show() itself, so this relies on the screenshot helper leaving the tab
    // shown. The visibility checks below need that too.
    EXPECT_TRUE(tab->isVisible());
    // What the picture shows: every control of the tab, each holding a value.
    for (QComboBox *picker : {tab->languagePicker(), tab->branchSpacePicker(), tab->initFilePicker(),
                              tab->largeFileSizePicker(), tab->largeFileLinesPicker()}) {
        EXPECT_TRUE(picker->isVisible());
        // A picker without a selection has an empty current text, so this also catches a default
        // that matches no entry.
        EXPECT_FALSE(picker->currentText().isEmpty());
    }
    // The list type is spelled out because the getters return pointers to different widget
    // classes, from which no common element type could be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{tab->autoFetchIntervalField(), tab->autoPruneToggle(),
                                                              tab->initMessageField(), tab->initDescriptionField()})
        EXPECT_TRUE(control->isVisible());
    EXPECT_FALSE(tab->autoFetchIntervalField()->text().isEmpty());
}

} // namespace
