/*
 * Checks the Git settings page and the path row it is built from, with fakes in place of the file
 * dialog, the git prober and the git configuration. The fixture's makeTab() comes first, then
 * detectTwo() fills the executable picker, then show() puts the tab on screen; the order counts,
 * because a selection held at first show is treated differently from one made later. Much of the
 * file follows the "Custom..." entry: it opens the file dialog, the chosen file is probed, and the
 * selection ends on that file or falls back to an earlier one. Errors go to one of two labels,
 * depending on whether they concern the executable.
 */
#include "Views/Settings/GitSettingsTab.h"

#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/GitSettingsViewModel.h"
#include "Views/Settings/SettingsPathRow.h"

#include "support/FakeFileChooser.h"
#include "support/FakeGitBinaryProber.h"
#include "support/FakeGitConfig.h"
#include "support/Gate.h"
#include "support/Screenshots.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Discovery lists systemGit before localGit, which makes systemGit the fallback when a custom pick
// is cancelled with no earlier pick to return to.
const QString systemGit = u"/usr/bin/git"_s;
const QString localGit = u"/usr/local/bin/git"_s;

// Includes the closing "Custom..." entry, so after discovery the list is one longer than the
// model's binaries.
QStringList entries(const QComboBox *picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts.append(picker->itemText(i));
    return texts;
}

// Picks an entry as the user does: the picker changes, then reports the activation.
void choose(QComboBox *picker, const QString &text)
{
    const int index = picker->findText(text);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    // setCurrentIndex() does not send activated(), which Qt keeps for user actions, so it is
    // emitted here. A cancelled dialog is fully dealt with by the time this returns, and the tests
    // check the result without waiting.
    Q_EMIT picker->activated(index);
}

// --- The path row on its own

TEST(SettingsPathRow, NamesItsControlsAfterTheLabelAsShown)
{
    // The label goes into the object names unchanged, space and capitals included, so rewording a
    // label also renames its controls.
    SettingsPathRow row(u"SSH Command"_s, u"/usr/bin"_s, FakeFileChooser().chooser());
    EXPECT_EQ(row.field()->objectName(), u"settings.path-row.text.SSH Command"_s);
    EXPECT_EQ(row.browseButton()->objectName(), u"settings.path-row.browse.SSH Command"_s);
    EXPECT_EQ(row.browseButton()->text(), u"Browse"_s);
    EXPECT_TRUE(row.browseButton()->isFlat());
    EXPECT_TRUE(row.field()->placeholderText().isEmpty());
}

// Until answer() is called the fake chooser behaves like a cancelled dialog, and one answer serves
// one request.
TEST(SettingsPathRow, AChosenFileReplacesTheWholeTextAndCancelChangesNothing)
{
    FakeFileChooser files;
    SettingsPathRow row(u"GPG Program"_s, u"/no/such/folder"_s, files.chooser());
    QStringList edits;
    // Collects what the row reports as edits. The list staying empty below shows that neither a
    // cancel nor setText() counts as one.
    QObject::connect(&row, &SettingsPathRow::textEdited, [&](const QString &text) { edits.append(text); });

    // Cancel with an empty field, then with text in it.
    QTest::mouseClick(row.browseButton(), Qt::LeftButton);
    EXPECT_EQ(row.text(), QString());
    row.setText(u"/usr/bin/gpg --batch"_s);
    QTest::mouseClick(row.browseButton(), Qt::LeftButton);
    EXPECT_EQ(row.text(), u"/usr/bin/gpg --batch"_s);
    EXPECT_TRUE(edits.isEmpty());

    files.answer(u"/opt/gnupg/bin/gpg2"_s);
    QTest::mouseClick(row.browseButton(), Qt::LeftButton);
    EXPECT_EQ(row.text(), u"/opt/gnupg/bin/gpg2"_s);
    // The chosen path is reported once, and the old "--batch" argument is gone because the whole
    // text was replaced.
    EXPECT_EQ(edits, QStringList{u"/opt/gnupg/bin/gpg2"_s});

    // A folder that does not exist still opens the dialog there; no caption, no filter.
    const FakeFileChooser::Request asked{QString(), u"/no/such/folder"_s, QString()};
    // Three clicks, three equal requests: the start folder stays the one given to the constructor,
    // even while the field holds another path.
    EXPECT_EQ(files.requests(), (QList<FakeFileChooser::Request>{asked, asked, asked}));
}

// --- The Git tab over its model

class GitSettingsTabTest : public testing::Test
{
protected:
    // Works on the stored preferences as they are at this moment, so a test that needs a saved git
    // path sets it before the call.
    void makeTab()
    {
        model = std::make_unique<GitSettingsViewModel>(config, prober, preferences);
        tab = std::make_unique<GitSettingsTab>(model.get(), files.chooser());
        tab->resize(560, 640);
    }

    // Discovery finds the two usual places.
    void detectTwo()
    {
        // Needs makeTab() first, since it runs the model's own discovery. The fake prober is told
        // a version for the two paths before the search, and waitFor() runs the event loop until
        // the task is done.
        prober->setVersion(systemGit, u"2.39.5"_s);
        prober->setVersion(localGit, u"2.45.0"_s);
        QCoro::waitFor(model->loadBinaries());
    }

    // isVisible() is true only once the tab itself is shown, so tests that use it on the labels
    // call this first. Call it after discovery if the detected selection should count as the one
    // held at first show.
    void show()
    {
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }

    // Until the probe of a chosen file has been answered and the tab has settled.
    void waitUntilSelected(const QString &path)
    {
        // Waiting keeps the event loop running, which the pending probe needs to deliver its
        // answer. After 20 seconds without a match the check fails and prints the path the model
        // holds instead.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->selectedBinaryPath() == path; }, 20000))
            << model->selectedBinaryPath().toStdString();
    }

    // Declaration order matters: the tab goes before the model it points to, and both go before
    // the file chooser and the preferences they were given. The two fakes are shared with the
    // model, so a test can still script them after makeTab().
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    std::shared_ptr<FakeGitConfig> config = std::make_shared<FakeGitConfig>();
    std::shared_ptr<FakeGitBinaryProber> prober = std::make_shared<FakeGitBinaryProber>();
    FakeFileChooser files;
    std::unique_ptr<GitSettingsViewModel> model;
    std::unique_ptr<GitSettingsTab> tab;
};

TEST_F(GitSettingsTabTest, ShowsItsSectionsWithTheirNamesAndWaitsForTheExecutables)
{
    makeTab();
    EXPECT_EQ(tab->objectName(), u"settings.git.form"_s);
    for (const QString &name :
         {u"settings.git.binary-picker"_s, u"settings.git.name-field"_s, u"settings.git.email-field"_s,
          u"settings.git.default-branch-field"_s, u"settings.git.ssh-command-row"_s,
          u"settings.git.global-excludes-row"_s, u"settings.path-row.text.SSH Command"_s,
          u"settings.path-row.browse.Global Excludes"_s, u"settings.git.error-text"_s})
        EXPECT_NE(tab->findChild<QWidget *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(tab->globalExcludesRow()->startDir(), QDir::homePath());
    EXPECT_EQ(tab->sshCommandRow()->startDir(), u"/usr/bin"_s);

    EXPECT_EQ(entries(tab->binaryPicker()), (QStringList{u"Detecting..."_s, u"Custom..."_s}));
    EXPECT_EQ(tab->binaryPicker()->currentText(), u"Detecting..."_s);
    // No error yet: the section is absent.
    EXPECT_FALSE(tab->errorText()->isVisibleTo(tab.get()));

    detectTwo();
    EXPECT_EQ(entries(tab->binaryPicker()),
              (QStringList{u"/usr/bin/git (2.39.5)"_s, u"/usr/local/bin/git (2.45.0)"_s, u"Custom..."_s}));
    // The entry's data is the bare path, while its text adds the version. With no path stored, the
    // first executable found is selected.
    EXPECT_EQ(tab->binaryPicker()->currentData().toString(), systemGit);
}

TEST_F(GitSettingsTabTest, FieldsWriteTheModelAtOnceAndFollowIt)
{
    makeTab();
    QTest::keyClicks(tab->nameField(), u"Ann"_s);
    QTest::keyClicks(tab->emailField(), u"ann@example.org"_s);
    QTest::keyClicks(tab->defaultBranchField(), u"trunk"_s);
    QTest::keyClicks(tab->sshCommandRow()->field(), u"ssh -i key"_s);
    QTest::keyClicks(tab->globalExcludesRow()->field(), u"~/.gitignore"_s);
    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_EQ(model->userEmail(), u"ann@example.org"_s);
    EXPECT_EQ(model->defaultBranch(), u"trunk"_s);
    EXPECT_EQ(model->sshCommand(), u"ssh -i key"_s);
    EXPECT_EQ(model->globalExcludes(), u"~/.gitignore"_s);
    // No call at all has reached the git configuration: typing changes the model only.
    EXPECT_TRUE(config->calls().isEmpty());

    // Nothing was loaded from the configuration, so the fields go back to empty.
    model->revert();
    EXPECT_EQ(tab->nameField()->text(), QString());
    EXPECT_EQ(tab->sshCommandRow()->text(), QString());
}

// Git hands its SSH command to a shell, where the space in "/opt/my ssh/ssh" would split it into
// two words, hence the single quotes. The excludes setting is a path and not a command, so it is
// taken as chosen.
TEST_F(GitSettingsTabTest, BrowsedFilesReachTheirFieldsAndTheSshCommandIsOneShellWord)
{
    makeTab();
    files.answer(u"/opt/my ssh/ssh"_s);
    QTest::mouseClick(tab->sshCommandRow()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(model->sshCommand(), u"'/opt/my ssh/ssh'"_s);
    EXPECT_EQ(tab->sshCommandRow()->text(), u"'/opt/my ssh/ssh'"_s);

    files.answer(u"/home/ann/my excludes"_s);
    QTest::mouseClick(tab->globalExcludesRow()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(model->globalExcludes(), u"/home/ann/my excludes"_s);

    // Cancel keeps what is there.
    QTest::mouseClick(tab->globalExcludesRow()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(model->globalExcludes(), u"/home/ann/my excludes"_s);
    // Fatal on purpose: the at() calls below need the entries to exist.
    ASSERT_EQ(files.requests().size(), 3);
    EXPECT_EQ(files.requests().at(0).folder, u"/usr/bin"_s);
    EXPECT_EQ(files.requests().at(1).folder, QDir::homePath());
}

// The text is shown as plain text, so a "<b>" inside a message appears literally instead of
// turning into formatting.
TEST_F(GitSettingsTabTest, ErrorsShowLastAsTheyStandWhileThereIsOne)
{
    makeTab();
    show();
    model->setErrorMessage(u"Failed: <b>x</b>"_s);
    EXPECT_TRUE(tab->errorText()->isVisible());
    EXPECT_EQ(tab->errorText()->text(), u"Failed: <b>x</b>"_s);
    EXPECT_EQ(tab->errorText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->errorText()->palette().color(QPalette::WindowText), SettingsForm::errorColor(tab.get()));
    // An empty message still counts as an error and keeps the label; only nullopt takes it away.
    model->setErrorMessage(QString());
    EXPECT_TRUE(tab->errorText()->isVisible());
    model->setErrorMessage(std::nullopt);
    EXPECT_FALSE(tab->errorText()->isVisible());
}

// Discovery does not replace a stored path it did not find: the model keeps it, and the picker
// shows no selection instead of switching to systemGit.
TEST_F(GitSettingsTabTest, AStoredPathNoEntryCarriesShowsNoSelectionAndIsKept)
{
    preferences.setValue(u"gitBinaryPath"_s, u"/opt/gone/git"_s);
    makeTab();
    detectTwo();
    EXPECT_EQ(tab->binaryPicker()->currentIndex(), -1);
    EXPECT_EQ(model->selectedBinaryPath(), u"/opt/gone/git"_s);
}

TEST_F(GitSettingsTabTest, CancelOfACustomPickWithNothingPickedBeforeGoesToTheFirstExecutable)
{
    preferences.setValue(u"gitBinaryPath"_s, localGit);
    makeTab();
    detectTwo();
    // Makes sure the stored path won over the first entry, or the fallback checked below would
    // prove nothing.
    ASSERT_EQ(model->selectedBinaryPath(), localGit);
    show();
    // A selection taken from the settings is not a pick made in the tab, so there is nothing to go
    // back to, and the cancel below lands on systemGit although localGit was selected.
    EXPECT_EQ(tab->previousBinaryPath(), QString());

    choose(tab->binaryPicker(), u"Custom..."_s);

    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(files.requests().at(0), (FakeFileChooser::Request{u"Select a git executable"_s, u"/usr/bin"_s, {}}));
    EXPECT_EQ(model->selectedBinaryPath(), systemGit);
    EXPECT_EQ(tab->binaryPicker()->currentData().toString(), systemGit);
}

// The pick before the cancel is recorded as the previous path, so the selection returns to
// localGit, the second entry, and not to the first.
TEST_F(GitSettingsTabTest, CancelOfACustomPickGoesBackToTheExecutablePickedInTheTab)
{
    makeTab();
    detectTwo();
    show();
    choose(tab->binaryPicker(), u"/usr/local/bin/git (2.45.0)"_s);
    EXPECT_EQ(model->selectedBinaryPath(), localGit);

    choose(tab->binaryPicker(), u"Custom..."_s);

    EXPECT_EQ(model->selectedBinaryPath(), localGit);
    EXPECT_EQ(tab->binaryPicker()->currentData().toString(), localGit);
}

TEST_F(GitSettingsTabTest, CancelWithNothingDetectedEmptiesTheSelection)
{
    makeTab();
    // The prober was given no versions, so the search finds nothing and leaves no first executable
    // to fall back to.
    QCoro::waitFor(model->loadBinaries());
    show();

    choose(tab->binaryPicker(), u"Custom..."_s);

    EXPECT_EQ(model->selectedBinaryPath(), QString());
    EXPECT_EQ(tab->binaryPicker()->currentText(), u"Detecting..."_s);
}

TEST_F(GitSettingsTabTest, TheSameCustomFileTwiceIsListedOnceAndSelectedBothTimes)
{
    prober->setVersion(u"/opt/git/bin/git"_s, u"2.47.1"_s);
    makeTab();
    detectTwo();
    show();

    for (int pick = 0; pick < 2; ++pick) {
        // Needed in both rounds, since an answer is used up by one dialog.
        files.answer(u"/opt/git/bin/git"_s);
        choose(tab->binaryPicker(), u"Custom..."_s);
        waitUntilSelected(u"/opt/git/bin/git"_s);
        EXPECT_EQ(tab->binaryPicker()->currentText(), u"/opt/git/bin/git (2.47.1)"_s);
        EXPECT_EQ(tab->previousBinaryPath(), u"/opt/git/bin/git"_s);
    }
    // Two detected plus one custom make 3, and the "Custom..." entry brings the picker to 4.
    // Listing the file again in the second round would give 4 and 5.
    EXPECT_EQ(model->availableBinaries().size(), 3);
    EXPECT_EQ(entries(tab->binaryPicker()).size(), 4);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(GitSettingsTabTest, ARejectedFileShowsTheErrorAndNeverLeavesTheMarkerSelected)
{
    makeTab();
    detectTwo();
    show();
    choose(tab->binaryPicker(), u"/usr/local/bin/git (2.45.0)"_s);

    Gate probing;
    // Holds the probe at the gate, so the state in between can be checked before open() lets it
    // finish. It is set after detectTwo(), which has therefore already run without it. No version
    // is set for notes.txt, so the probe rejects it.
    prober->setOnProbe([waiter = probing.waiter()](const QString &) { waiter.wait(); });
    files.answer(u"/home/ann/notes.txt"_s);
    choose(tab->binaryPicker(), u"Custom..."_s);
    // The picker stays on "Custom..." while the file is probed.
    EXPECT_EQ(model->selectedBinaryPath(), u"__custom__"_s);
    // The model holds a marker instead of a path during the probe; it has to be gone once the
    // answer is in, whichever way that goes.
    EXPECT_EQ(tab->binaryPicker()->currentText(), u"Custom..."_s);
    probing.open();

    // Back to the pick made before "Custom...", just as after a cancel.
    waitUntilSelected(localGit);
    EXPECT_EQ(model->errorMessage(), u"'/home/ann/notes.txt' is not a valid git executable."_s);
    // The refusal stands under the picker, where the file was chosen, and not again at the end.
    EXPECT_TRUE(tab->binaryErrorText()->isVisible());
    EXPECT_EQ(tab->binaryErrorText()->text(), u"'/home/ann/notes.txt' is not a valid git executable."_s);
    EXPECT_FALSE(tab->errorText()->isVisible());
    EXPECT_EQ(tab->binaryPicker()->currentData().toString(), localGit);
    // The rejected file was not added to the two detected ones.
    EXPECT_EQ(model->availableBinaries().size(), 2);

    // Another error of the model replaces it, at the end of the form.
    model->setErrorMessage(u"could not write user.name"_s);
    EXPECT_FALSE(tab->binaryErrorText()->isVisible());
    EXPECT_TRUE(tab->errorText()->isVisible());
    EXPECT_EQ(tab->errorText()->text(), u"could not write user.name"_s);
    model->setErrorMessage(std::nullopt);
    EXPECT_FALSE(tab->binaryErrorText()->isVisible());
    EXPECT_FALSE(tab->errorText()->isVisible());
}

// The settings file names a git that is not there: every read of the identity fails with what a
// run of it says.
class GitSettingsTabMissingGitTest : public GitSettingsTabTest
{
protected:
    void loadMissing()
    {
        // Has to come before makeTab(), so that the model starts out with the missing path.
        preferences.setValue(u"gitBinaryPath"_s, missingGit);
        // The read fails with the same text a run of the missing program gives, so both error
        // sources carry one message, which the test below expects to see once.
        config->fail(FakeGitConfig::Operation::get, u"user.name"_s,
                     ProcessLaunchError(SubprocessExecutor::chosenProgramNotFound(missingGit)));
        makeTab();
        prober->setVersion(systemGit, u"2.39.5"_s);
        // Unlike loadBinaries(), load() reads the identity as well as looking for executables, so
        // the scripted failure is met here.
        QCoro::waitFor(model->load());
    }

    // The prober is told no version for this path, so it does not become an entry of the picker.
    const QString missingGit = u"/opt/gone/bin/git"_s;
};

TEST_F(GitSettingsTabMissingGitTest, ThePickerNamesTheMissingGitAndWhatARunOfItSays)
{
    loadMissing();
    show();
    EXPECT_EQ(tab->binaryPicker()->currentIndex(), -1);
    // A combo box draws its placeholder while no entry is selected, which is how the missing path
    // can be named without being offered as a choice.
    EXPECT_EQ(tab->binaryPicker()->placeholderText(), u"/opt/gone/bin/git was not found"_s);
    const QString says = SubprocessExecutor::chosenProgramNotFound(missingGit);
    EXPECT_TRUE(tab->binaryErrorText()->isVisible());
    EXPECT_EQ(tab->binaryErrorText()->text(), says);
    // The failed reads said the same: it is not said twice.
    EXPECT_EQ(model->errorMessage(), says);
    EXPECT_FALSE(tab->errorText()->isVisible());
    // The failed read is marked in the field itself, so it does not look like a name that was
    // simply left blank.
    EXPECT_EQ(tab->findChild<QLineEdit *>(u"settings.git.name-field"_s)->placeholderText(), u"Unavailable"_s);

    // A git that is there takes its place; the reads' failure then stands at the end.
    choose(tab->binaryPicker(), u"/usr/bin/git (2.39.5)"_s);
    EXPECT_TRUE(tab->binaryPicker()->placeholderText().isEmpty());
    EXPECT_FALSE(tab->binaryErrorText()->isVisible());
    EXPECT_TRUE(tab->errorText()->isVisible());
    // Picking a git does not clear the model's error. The same text was held back only while the
    // picker's label showed it, and now it moves to the end of the form.
    EXPECT_EQ(tab->errorText()->text(), says);
}

TEST_F(GitSettingsTabMissingGitTest, RendersLightAndDark)
{
    loadMissing();
    saveLightAndDarkScreenshots(*tab, u"settings-git-missing"_s, QSize(560, 640));
    EXPECT_EQ(tab->binaryPicker()->placeholderText(), u"/opt/gone/bin/git was not found"_s);
    EXPECT_TRUE(tab->binaryErrorText()->isVisible());
}

TEST_F(GitSettingsTabTest, TheSelectionHeldAtFirstShowIsNotRecordedButLaterModelChangesAre)
{
    makeTab();
    detectTwo();
    show();
    EXPECT_EQ(tab->previousBinaryPath(), QString());
    // The model itself changes the selection.
    model->setSelectedBinaryPath(localGit);
    // The change came through the model and not through the picker, yet it is recorded as the path
    // a later cancel returns to.
    EXPECT_EQ(tab->previousBinaryPath(), localGit);
    EXPECT_EQ(tab->binaryPicker()->currentData().toString(), localGit);
}

TEST_F(GitSettingsTabTest, RendersLightAndDark)
{
    makeTab();
    detectTwo();
    model->setUserName(u"Ann Example"_s);
    model->setUserEmail(u"ann@example.org"_s);
    model->setDefaultBranch(u"main"_s);
    model->setSshCommand(u"'/opt/my ssh/ssh' -o IdentitiesOnly=yes"_s);
    model->setGlobalExcludes(u"/home/ann/.config/git/ignore"_s);
    // Set directly to have the error label in the picture; no apply() runs here, and "main"
    // contains no space.
    model->setErrorMessage(u"Default branch name cannot contain spaces."_s);
    saveLightAndDarkScreenshots(*tab, u"settings-git"_s, QSize(560, 640));
    EXPECT_TRUE(tab->errorText()->isVisible());
}

} // namespace
