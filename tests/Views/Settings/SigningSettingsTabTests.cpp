/*
 * Tests the signing settings tab against a real view model whose git config, key service and file
 * chooser are fakes. A test first fills the fakes, then calls makeTab(), which loads the model and
 * builds the tab over it; from there edits go in through the widgets and are checked in the model,
 * or go into the model and are checked in the widgets. What is visible depends on the chosen
 * format and on whether keys of that format were found, so many checks come in pairs: one widget
 * shown, its counterpart hidden.
 */
#include "Views/Settings/SigningSettingsTab.h"

#include "Models/GitServiceError.h"

#include "Services/Preferences.h"
#include "ViewModels/SigningSettingsViewModel.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/Settings/SettingsPathRow.h"
#include "Views/Settings/SigningKeyItemDelegate.h"

#include "support/FakeFileChooser.h"
#include "support/FakeGitConfig.h"
#include "support/FakeSigningKeyService.h"
#include "support/Screenshots.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The last field is the expiry text. It is set for this key alone, so the picker tests can compare
// a row that has an expiry with rows that have none.
const SigningKeyEntry annKey{u"3AA5C34371567BD2"_s, u"Ann Example <ann@example.org>"_s, u"3AA5C34371567BD2"_s,
                             SigningFormat::gpg, u"Mar 1, 2027"_s};
const SigningKeyEntry workKey{u"9F0E1D2C3B4A5968"_s, u"Ann at Work <ann@work.example>"_s, u"9F0E1D2C3B4A5968"_s,
                              SigningFormat::gpg, std::nullopt};
const SigningKeyEntry sshKey{u"/home/ann/.ssh/id_ed25519.pub"_s, u"id_ed25519"_s,
                             u"/home/ann/.ssh/id_ed25519.pub"_s, SigningFormat::ssh, std::nullopt};

QStringList entries(const QComboBox *picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts.append(picker->itemText(i));
    return texts;
}

// Picks an entry the way a user would. QComboBox emits activated only for user interaction, not
// for setCurrentIndex, so the signal is sent by hand; without it a slot connected to activated
// would not run and the model would keep its old key. A failed ASSERT returns from this helper
// only, so the calling test goes on to its next line.
void choose(QComboBox *picker, const QString &text)
{
    const int index = picker->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

// Holds the fakes, the model and the tab. Members are destroyed in reverse order, so the tab goes
// before the model it points to, and the model before the preferences and the fakes. Both model
// and tab are null until makeTab() has run.
class SigningSettingsTabTest : public testing::Test
{
protected:
    // Loads the model as the settings window does, then builds the tab over it.
    void makeTab()
    {
        model = std::make_unique<SigningSettingsViewModel>(config, keys, preferences);
        // Runs the event loop until the load has finished, so the tab is built over loaded values.
        // Config values, keys and failures that a test wants in this load must be in the fakes
        // before makeTab() is called.
        QCoro::waitFor(model->load());
        tab = std::make_unique<SigningSettingsTab>(model.get(), files.chooser());
        tab->resize(560, 640);
    }

    // The tab itself is not shown in most tests, so isVisible() would be false for its children.
    // isVisibleTo asks instead whether the widget would appear if the tab were shown.
    bool shown(const QWidget *widget) const { return widget->isVisibleTo(tab.get()); }

    QColor statusColor() const { return tab->statusText()->palette().color(QPalette::WindowText); }
    // Computed from the tab's palette at the time of the call, so the same check still holds after
    // a switch of colour scheme.
    QColor expected(ForegroundLevel level) const { return foregroundStyle(tab->palette(), level); }

    // Declared before the preferences because their file path is taken from this folder, and
    // removed from disk after they are gone.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    std::shared_ptr<FakeGitConfig> config = std::make_shared<FakeGitConfig>();
    std::shared_ptr<FakeSigningKeyService> keys = std::make_shared<FakeSigningKeyService>();
    FakeFileChooser files;
    std::unique_ptr<SigningSettingsViewModel> model;
    std::unique_ptr<SigningSettingsTab> tab;
};

TEST_F(SigningSettingsTabTest, WithoutKeysTheKeyIsTypedOrBrowsedWithAHint)
{
    makeTab();
    EXPECT_EQ(tab->objectName(), u"settings.signing.form"_s);
    EXPECT_TRUE(tab->formatButton(SigningFormat::gpg)->isChecked());
    EXPECT_TRUE(shown(tab->gpgSection()));
    EXPECT_FALSE(shown(tab->sshSection()));
    EXPECT_TRUE(shown(tab->gpgProgramRow()));
    EXPECT_TRUE(shown(tab->gpgKeyField()));
    EXPECT_FALSE(shown(tab->gpgKeyPicker()));
    EXPECT_TRUE(shown(tab->gpgKeyHint()));
    EXPECT_EQ(tab->gpgKeyHint()->text(), u"No GPG keys found. Install gpg and create a key."_s);
    EXPECT_EQ(tab->gpgKeyHint()->palette().color(QPalette::WindowText), expected(ForegroundLevel::secondary));
    EXPECT_EQ(tab->gpgProgramRow()->objectName(), u"settings.signing.gpg-program-row"_s);
    EXPECT_EQ(tab->gpgProgramRow()->startDir(), u"/usr/bin"_s);

    // Typed text reaches the model at once; there is no save step between the field and
    // gpgSigningKey().
    QTest::keyClicks(tab->gpgKeyField(), u"ABC123"_s);
    EXPECT_EQ(model->gpgSigningKey(), u"ABC123"_s);

    QTest::mouseClick(tab->formatButton(SigningFormat::ssh), Qt::LeftButton);
    EXPECT_EQ(model->selectedFormat(), SigningFormat::ssh);
    EXPECT_FALSE(shown(tab->gpgSection()));
    EXPECT_TRUE(shown(tab->sshSection()));
    EXPECT_TRUE(shown(tab->sshKeyRow()));
    EXPECT_FALSE(shown(tab->sshKeyPicker()));
    EXPECT_TRUE(shown(tab->sshKeyHint()));
    EXPECT_EQ(tab->sshKeyHint()->text(), u"No SSH keys found in ~/.ssh/"_s);
    EXPECT_EQ(tab->sshKeyRow()->objectName(), u"settings.signing.ssh-key-row"_s);
    EXPECT_EQ(tab->sshKeyRow()->startDir(), QDir::homePath() + u"/.ssh"_s);
    EXPECT_EQ(tab->allowedSignersRow()->objectName(), u"settings.signing.ssh-allowed-signers-row"_s);
    EXPECT_EQ(tab->allowedSignersRow()->startDir(), QDir::homePath());

    // A picked file becomes the key, unquoted, and the status names it.
    model->setSignCommits(true);
    // The answer has to be in place before the click, because the click is what asks the chooser
    // for a file.
    files.answer(u"/home/ann/.ssh/my key.pub"_s);
    QTest::mouseClick(tab->sshKeyRow()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(model->sshSigningKey(), u"/home/ann/.ssh/my key.pub"_s);
    // The status names a key only while commits are signed, which is why signing was switched on
    // above. With it off the text would be "Signing: Off".
    EXPECT_EQ(tab->statusText()->text(), u"SSH: /home/ann/.ssh/my key.pub"_s);
}

TEST_F(SigningSettingsTabTest, WithKeysThePickersOfferNoneAndEveryKey)
{
    keys->setGPGKeys({annKey, workKey});
    keys->setSSHKeys({sshKey});
    // With signing on, the status line reports the key, so the texts below can follow each choice
    // in the picker.
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    makeTab();
    EXPECT_TRUE(shown(tab->gpgKeyPicker()));
    EXPECT_FALSE(shown(tab->gpgKeyField()));
    EXPECT_FALSE(shown(tab->gpgKeyHint()));
    EXPECT_EQ(entries(tab->gpgKeyPicker()),
              (QStringList{u"None"_s, u"Ann Example <ann@example.org>"_s, u"Ann at Work <ann@work.example>"_s}));
    EXPECT_EQ(tab->gpgKeyPicker()->currentText(), u"None"_s);
    EXPECT_EQ(tab->statusText()->text(), u"GPG: No key"_s);

    // Only a key that expires has a second line.
    QComboBox *picker = tab->gpgKeyPicker();
    // Row 0 is "None", so the keys start at row 1: annKey is row 1 and workKey row 2. A row
    // without an expiry must give an invalid variant, not an empty string.
    EXPECT_EQ(picker->itemData(1, SigningKeyItemDelegate::expiryRole).toString(), u"Expires: Mar 1, 2027"_s);
    EXPECT_FALSE(picker->itemData(2, SigningKeyItemDelegate::expiryRole).isValid());
    QStyleOptionViewItem option;
    option.font = picker->font();
    QAbstractItemDelegate *delegate = picker->itemDelegate();
    // The extra line shows only as height, so the two rows are measured with the same option and
    // font and compared with each other rather than with a fixed number of pixels.
    EXPECT_GT(delegate->sizeHint(option, picker->model()->index(1, 0)).height(),
              delegate->sizeHint(option, picker->model()->index(2, 0)).height());

    choose(picker, u"Ann at Work <ann@work.example>"_s);
    // The picker displays the label while the model stores the key ID, so the two are checked
    // against different strings.
    EXPECT_EQ(model->gpgSigningKey(), workKey.keyID);
    EXPECT_EQ(tab->statusText()->text(), u"GPG: Ann at Work <ann@work.example>"_s);
    choose(picker, u"None"_s);
    // "None" clears the key. QString() equals both a null and an empty string, so either one
    // passes here.
    EXPECT_EQ(model->gpgSigningKey(), QString());
    EXPECT_EQ(tab->statusText()->text(), u"GPG: No key"_s);

    QTest::mouseClick(tab->formatButton(SigningFormat::ssh), Qt::LeftButton);
    EXPECT_TRUE(shown(tab->sshKeyPicker()));
    EXPECT_FALSE(shown(tab->sshKeyRow()));
    EXPECT_FALSE(shown(tab->sshKeyHint()));
    EXPECT_EQ(entries(tab->sshKeyPicker()), (QStringList{u"None"_s, u"id_ed25519"_s}));
    choose(tab->sshKeyPicker(), u"id_ed25519"_s);
    EXPECT_EQ(model->sshSigningKey(), sshKey.keyID);
    choose(tab->sshKeyPicker(), u"None"_s);
    EXPECT_EQ(model->sshSigningKey(), QString());
    EXPECT_EQ(tab->statusText()->text(), u"SSH: No key"_s);
}

// A configured key that was not detected must not be lost or replaced just because the picker has
// no row for it.
TEST_F(SigningSettingsTabTest, AStoredKeyNoEntryMatchesShowsNoSelectionAndStaysInTheModel)
{
    keys->setGPGKeys({annKey});
    config->setValue(u"user.signingkey"_s, u"DEADBEEF"_s);
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    makeTab();
    // Index -1 means nothing is selected, which differs from index 0, the "None" entry. Falling
    // back to 0 would tell the user that no key is set while the config still holds DEADBEEF. With
    // no label to show, the status uses the raw ID.
    EXPECT_EQ(tab->gpgKeyPicker()->currentIndex(), -1);
    EXPECT_EQ(model->gpgSigningKey(), u"DEADBEEF"_s);
    EXPECT_EQ(tab->statusText()->text(), u"GPG: DEADBEEF"_s);
}

TEST_F(SigningSettingsTabTest, TheStatusIsDimmedWhileCommitsAreNotSigned)
{
    makeTab();
    EXPECT_EQ(tab->statusText()->text(), u"Signing: Off"_s);
    EXPECT_EQ(statusColor(), expected(ForegroundLevel::secondary));

    tab->signCommitsToggle()->click();
    EXPECT_TRUE(model->signCommits());
    EXPECT_EQ(tab->statusText()->text(), u"GPG: No key"_s);
    EXPECT_EQ(statusColor(), expected(ForegroundLevel::primary));

    // Tag signing is turned on before commit signing is turned off, so the check below proves that
    // the status depends on commits alone: tags are still signed and it reads "Signing: Off".
    tab->signTagsToggle()->click();
    tab->signCommitsToggle()->click();
    EXPECT_TRUE(model->signTags());
    EXPECT_EQ(tab->statusText()->text(), u"Signing: Off"_s);
    EXPECT_EQ(statusColor(), expected(ForegroundLevel::secondary));

    // The styles follow the window into dark.
    setScheme(*tab, ColorScheme::dark);
    // The expected colour now comes from the dark palette, so a label that had kept its light
    // colour would fail.
    EXPECT_EQ(statusColor(), expected(ForegroundLevel::secondary));
    EXPECT_EQ(tab->gpgKeyHint()->palette().color(QPalette::WindowText), expected(ForegroundLevel::secondary));
}

TEST_F(SigningSettingsTabTest, SwitchingTheFormatLeavesTheOtherFormatsValues)
{
    keys->setGPGKeys({annKey});
    config->setValue(u"user.signingkey"_s, annKey.keyID);
    config->setValue(u"gpg.program"_s, u"/usr/bin/gpg2"_s);
    makeTab();
    EXPECT_EQ(tab->gpgKeyPicker()->currentText(), annKey.label);

    QTest::mouseClick(tab->formatButton(SigningFormat::ssh), Qt::LeftButton);
    // Edits an SSH value while the GPG section is hidden, so that going back can show both
    // directions: the GPG values survived the switch, and the SSH value survived the return.
    QTest::keyClicks(tab->allowedSignersRow()->field(), u"/home/ann/.ssh/allowed"_s);
    QTest::mouseClick(tab->formatButton(SigningFormat::gpg), Qt::LeftButton);

    EXPECT_EQ(model->selectedFormat(), SigningFormat::gpg);
    EXPECT_EQ(model->gpgSigningKey(), annKey.keyID);
    EXPECT_EQ(model->gpgProgram(), u"/usr/bin/gpg2"_s);
    EXPECT_EQ(model->sshAllowedSigners(), u"/home/ann/.ssh/allowed"_s);
    EXPECT_TRUE(shown(tab->gpgSection()));
    EXPECT_EQ(tab->gpgKeyPicker()->currentText(), annKey.label);
    EXPECT_EQ(tab->gpgProgramRow()->text(), u"/usr/bin/gpg2"_s);
}

TEST_F(SigningSettingsTabTest, AKeyListThatArrivesLaterTurnsTheFieldIntoThePicker)
{
    makeTab();
    ASSERT_TRUE(shown(tab->gpgKeyField()));
    keys->setGPGKeys({annKey});
    // Only the key detection runs again, not the whole load, and the tab that is already built has
    // to react to it.
    QCoro::waitFor(model->detectKeys());
    EXPECT_TRUE(shown(tab->gpgKeyPicker()));
    EXPECT_FALSE(shown(tab->gpgKeyField()));
    EXPECT_FALSE(shown(tab->gpgKeyHint()));
}

TEST_F(SigningSettingsTabTest, TheErrorSectionIsLastAndOnlyWhileThereIsAnError)
{
    makeTab();
    EXPECT_FALSE(shown(tab->errorText()));
    model->setErrorMessage(u"Failed to save gpg.program: denied"_s);
    EXPECT_TRUE(shown(tab->errorText()));
    EXPECT_EQ(tab->errorText()->objectName(), u"settings.signing.error-text"_s);
    EXPECT_EQ(tab->errorText()->text(), u"Failed to save gpg.program: denied"_s);
    // Clearing the optional, rather than setting an empty text, is what takes the message away.
    model->setErrorMessage(std::nullopt);
    EXPECT_FALSE(shown(tab->errorText()));
}

// A setting whose read failed (and those read after it) takes no edit; the ones read before it do.
TEST_F(SigningSettingsTabTest, SettingsThatCouldNotBeReadAreDisabled)
{
    // The load stops at commit.gpgsign. The format and the GPG program were read by then and stay
    // editable; the commit and tag toggles and the signing key were not, so they are disabled and
    // no edit can overwrite a value that was never seen.
    config->fail(FakeGitConfig::Operation::get, u"commit.gpgsign"_s,
                 GitServiceError::commandFailed(u"config"_s, u"error: could not read config file"_s, 255));
    makeTab();
    EXPECT_TRUE(tab->formatButton(SigningFormat::gpg)->isEnabled());
    EXPECT_TRUE(tab->gpgProgramRow()->isEnabled());
    EXPECT_FALSE(tab->signCommitsToggle()->isEnabled());
    EXPECT_FALSE(tab->signTagsToggle()->isEnabled());
    EXPECT_FALSE(tab->gpgKeyField()->isEnabled());
    // The SSH row is hidden here, since GPG is the chosen format, but being enabled does not
    // depend on being visible.
    EXPECT_FALSE(tab->sshKeyRow()->isEnabled());
    EXPECT_TRUE(tab->errorText()->isVisibleTo(tab.get()));

    // A later load that succeeds gives the controls back on the same tab, without building it
    // anew.
    config->clearFailures();
    QCoro::waitFor(model->load());
    EXPECT_TRUE(tab->signCommitsToggle()->isEnabled());
    EXPECT_TRUE(tab->gpgKeyField()->isEnabled());
}

TEST_F(SigningSettingsTabTest, RendersLightAndDark)
{
    keys->setGPGKeys({annKey, workKey});
    config->setValue(u"user.signingkey"_s, annKey.keyID);
    config->setValue(u"gpg.program"_s, u"/usr/bin/gpg"_s);
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    makeTab();
    saveLightAndDarkScreenshots(*tab, u"settings-signing-gpg"_s, QSize(560, 560));
    // The key list open: a key that expires shows a second, smaller line.
    tab->gpgKeyPicker()->showPopup();
    // The popup is a top-level window of its own, so a picture of the tab would not contain it.
    // Nothing here sets a scheme: the shot takes the one the call above left behind.
    saveScreenshot(*tab->gpgKeyPicker()->view()->window(), u"settings-signing-gpg-keys-dark"_s);
    tab->gpgKeyPicker()->hidePopup();

    // The second picture is set up through the model, so the tab has to follow changes it did not
    // make itself. No SSH keys were given to the fake, which is why the hint is expected at the
    // end.
    model->setSelectedFormat(SigningFormat::ssh);
    model->setSignCommits(false);
    model->setErrorMessage(u"Failed to save gpg.ssh.allowedSignersFile: permission denied"_s);
    saveLightAndDarkScreenshots(*tab, u"settings-signing-ssh"_s, QSize(560, 560));
    EXPECT_TRUE(shown(tab->sshKeyHint()));
}

} // namespace
