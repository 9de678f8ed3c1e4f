/*
 * Builds the signing form and keeps it in step with its view model. The constructor lays out the
 * sections, fills the widgets from the model and only then connects signals. From there on, user
 * edits go to the model's setters, and the model's change signals lead back to showModel,
 * showGPGKeys or showSSHKeys, which rewrite the widgets. That loop ends because the widgets are
 * connected through signals for user actions, which setting a value from code does not raise. The
 * key lists also decide whether a key is picked from a list or typed.
 */
#include "Views/Settings/SigningSettingsTab.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SigningSettingsViewModel.h"
#include "Views/Settings/SettingsPathRow.h"
#include "Views/Settings/SettingsSegmentedPicker.h"
#include "Views/Settings/SigningKeyItemDelegate.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Where Debian installs gpg.
const QString programsFolder = u"/usr/bin"_s;

// The list is refilled whenever the available keys change, so the picker's width follows its
// contents instead of staying at that of the first fill.
QComboBox *makeKeyPicker(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setObjectName(objectName);
    picker->setAccessibleName(title);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// The box has no text of its own, as the form row shows the title; the accessible name gives the
// title to screen readers.
QCheckBox *makeToggle(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *toggle = new QCheckBox(parent);
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(title);
    return toggle;
}

// "None", then one entry per key; the shown entry is the one whose key is stored.
void fillKeyPicker(QComboBox *picker, const QList<SigningKeyEntry> &keys)
{
    // Clearing also drops the current entry, and the first item added becomes the new one, so
    // callers have to select the stored key again after filling.
    picker->clear();
    // The empty string as data makes this entry the match for an empty stored key, and choosing it
    // writes an empty key to the model.
    picker->addItem(localized(u"None"_s), QString());
    for (const SigningKeyEntry &key : keys) {
        picker->addItem(key.label, key.keyID);
        // An entry without this role stays on a single line in SigningKeyItemDelegate. The entry
        // just added is the last one, hence count() - 1.
        if (key.expires)
            picker->setItemData(picker->count() - 1, localizedFormat(u"Expires: %@"_s, {*key.expires}),
                                SigningKeyItemDelegate::expiryRole);
    }
}

// A value that no entry holds gives -1 from findData, which leaves the picker with no current
// entry rather than on "None".
void select(QComboBox *picker, const QString &value) { picker->setCurrentIndex(picker->findData(value)); }

// QLineEdit::setText moves the cursor to the end. While the user types, the model's change signal
// can bring the same text back through showModel, and without the comparison the cursor would jump
// after a keystroke in the middle.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// Accepts a null model: the form is still built in full, but stays unfilled and unconnected.
SigningSettingsTab::SigningSettingsTab(SigningSettingsViewModel *model, FileChooser chooser, QWidget *parent)
    : SettingsForm(parent), m_model(model), m_formatPicker(new SettingsSegmentedPicker(this))
{
    setObjectName(u"settings.signing.form"_s);

    // Format: two segments, exactly one checked.
    m_formatPicker->setObjectName(u"settings.signing.format-picker"_s);
    m_formatPicker->setAccessibleName(localized(u"Signing Format"_s));
    // The segment ids are the enum's integer values, so a clicked id casts straight back to a
    // SigningFormat, and showModel and formatButton address segments with the same cast.
    m_formatPicker->addSegment(int(SigningFormat::gpg), localized(u"GPG"_s), u"settings.signing.format-picker.gpg"_s);
    m_formatPicker->addSegment(int(SigningFormat::ssh), localized(u"SSH"_s), u"settings.signing.format-picker.ssh"_s);
    QFormLayout *formatSection = addSection(localized(u"Format"_s));
    addRow(formatSection, localized(u"Signing Format"_s), m_formatPicker);

    // GPG: the program, then the key from the list or typed.
    m_gpgProgram = new SettingsPathRow(localized(u"GPG Program"_s), programsFolder, chooser, this);
    m_gpgProgram->setObjectName(u"settings.signing.gpg-program-row"_s);
    m_gpgKeyPicker = makeKeyPicker(u"settings.signing.gpg-key-picker"_s, localized(u"Signing Key"_s), this);
    // The picker is the delegate's parent and so deletes it; setItemDelegate does not take
    // ownership.
    m_gpgKeyPicker->setItemDelegate(new SigningKeyItemDelegate(m_gpgKeyPicker));
    m_gpgKeyField = new QLineEdit(this);
    m_gpgKeyField->setObjectName(u"settings.signing.gpg-key-field"_s);
    m_gpgKeyField->setAccessibleName(localized(u"Signing Key"_s));
    m_gpgForm = addSection(localized(u"GPG"_s));
    m_gpgSection = sectionOf(m_gpgForm);
    addRow(m_gpgForm, m_gpgProgram->label(), m_gpgProgram, FieldWidth::fill);
    // The row count before adding is the index the next row gets: with one row present, the picker
    // becomes row 1. showGPGKeys hides and shows rows by these numbers, so a row inserted higher
    // up later would shift them.
    m_gpgPickerRow = m_gpgForm->rowCount();
    addRow(m_gpgForm, localized(u"Signing Key"_s), m_gpgKeyPicker);
    m_gpgFieldRow = m_gpgForm->rowCount();
    addRow(m_gpgForm, localized(u"Signing Key"_s), m_gpgKeyField, FieldWidth::fill);
    m_gpgHintRow = m_gpgForm->rowCount();
    m_gpgHint = addHint(m_gpgForm, localized(u"No GPG keys found. Install gpg and create a key."_s));

    // SSH: the key from the list or as a file, then the allowed signers file.
    m_sshKeyPicker = makeKeyPicker(u"settings.signing.ssh-key-picker"_s, localized(u"SSH Signing Key"_s), this);
    m_sshKeyRow = new SettingsPathRow(localized(u"SSH Signing Key"_s), QDir::homePath() + u"/.ssh"_s, chooser, this);
    m_sshKeyRow->setObjectName(u"settings.signing.ssh-key-row"_s);
    m_allowedSigners = new SettingsPathRow(localized(u"Allowed Signers"_s), QDir::homePath(), chooser, this);
    m_allowedSigners->setObjectName(u"settings.signing.ssh-allowed-signers-row"_s);
    m_sshForm = addSection(localized(u"SSH"_s));
    m_sshSection = sectionOf(m_sshForm);
    // Row numbers are noted as in the GPG section; the allowed signers row has none, since it does
    // not depend on which keys are found.
    m_sshPickerRow = m_sshForm->rowCount();
    addRow(m_sshForm, localized(u"SSH Signing Key"_s), m_sshKeyPicker);
    m_sshPathRow = m_sshForm->rowCount();
    addRow(m_sshForm, m_sshKeyRow->label(), m_sshKeyRow, FieldWidth::fill);
    m_sshHintRow = m_sshForm->rowCount();
    m_sshHint = addHint(m_sshForm, localized(u"No SSH keys found in ~/.ssh/"_s));
    addRow(m_sshForm, m_allowedSigners->label(), m_allowedSigners, FieldWidth::fill);

    m_signCommits = makeToggle(u"settings.signing.sign-commits-toggle"_s, localized(u"Sign Commits"_s), this);
    m_signTags = makeToggle(u"settings.signing.sign-tags-toggle"_s, localized(u"Sign Tags"_s), this);
    QFormLayout *toggles = addSection();
    addRow(toggles, localized(u"Sign Commits"_s), m_signCommits);
    addRow(toggles, localized(u"Sign Tags"_s), m_signTags);

    QVBoxLayout *statusSection = addColumnSection();
    auto *statusLine = new QHBoxLayout;
    auto *statusTitle = new QLabel(localized(u"Status"_s), this);
    statusTitle->setTextFormat(Qt::PlainText);
    setForeground(statusTitle, ForegroundLevel::secondary);
    m_status = new QLabel(this);
    m_status->setObjectName(u"settings.signing.status-text"_s);
    m_status->setTextFormat(Qt::PlainText);
    statusLine->addWidget(statusTitle, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    statusLine->addWidget(m_status, 0, Qt::AlignVCenter);
    statusSection->addLayout(statusLine);

    m_errorText = addErrorSection(u"settings.signing.error-text"_s);
    finish();

    if (!m_model)
        return;
    // The pickers are filled before showModel runs, as it selects among their entries.
    showGPGKeys();
    showSSHKeys();
    showModel();

    // Only what the user does writes the model: showing a value never writes it back.
    connect(m_formatPicker, &SettingsSegmentedPicker::idClicked, this, [this](int id) {
        m_model->setSelectedFormat(SigningFormat(id));
    });
    connect(m_gpgProgram, &SettingsPathRow::textEdited, m_model, &SigningSettingsViewModel::setGpgProgram);
    // QComboBox::activated reports a choice by the user, whereas currentIndexChanged would also
    // fire when the list is refilled or an entry is selected from code, and would write that back
    // to the model.
    connect(m_gpgKeyPicker, &QComboBox::activated, this, [this](int index) {
        m_model->setGpgSigningKey(m_gpgKeyPicker->itemData(index).toString());
    });
    connect(m_gpgKeyField, &QLineEdit::textEdited, m_model, &SigningSettingsViewModel::setGpgSigningKey);
    connect(m_sshKeyPicker, &QComboBox::activated, this, [this](int index) {
        m_model->setSshSigningKey(m_sshKeyPicker->itemData(index).toString());
    });
    connect(m_sshKeyRow, &SettingsPathRow::textEdited, m_model, &SigningSettingsViewModel::setSshSigningKey);
    connect(m_allowedSigners, &SettingsPathRow::textEdited, m_model,
            &SigningSettingsViewModel::setSshAllowedSigners);
    // clicked, unlike toggled, stays silent when showModel calls setChecked.
    connect(m_signCommits, &QCheckBox::clicked, m_model, &SigningSettingsViewModel::setSignCommits);
    connect(m_signTags, &QCheckBox::clicked, m_model, &SigningSettingsViewModel::setSignTags);

    connect(m_model, &SigningSettingsViewModel::availableGPGKeysChanged, this, &SigningSettingsTab::showGPGKeys);
    connect(m_model, &SigningSettingsViewModel::availableSSHKeysChanged, this, &SigningSettingsTab::showSSHKeys);
    // The list has one element type, so these signals must share a signature; a signal with other
    // arguments needs a connect of its own.
    for (auto changed :
         {&SigningSettingsViewModel::selectedFormatChanged, &SigningSettingsViewModel::gpgProgramChanged,
          &SigningSettingsViewModel::gpgSigningKeyChanged, &SigningSettingsViewModel::sshSigningKeyChanged,
          &SigningSettingsViewModel::sshAllowedSignersChanged, &SigningSettingsViewModel::signCommitsChanged,
          &SigningSettingsViewModel::signTagsChanged, &SigningSettingsViewModel::summaryChanged,
          &SigningSettingsViewModel::errorMessageChanged, &SigningSettingsViewModel::unavailableKeysChanged})
        connect(m_model, changed, this, &SigningSettingsTab::showModel);
}

QToolButton *SigningSettingsTab::formatButton(SigningFormat format) const
{
    return m_formatPicker->segment(int(format));
}

// Rewrites the whole form from the model whichever value changed, so it may run many times during
// one edit. The QPointer is null once the model is destroyed.
void SigningSettingsTab::showModel()
{
    if (!m_model)
        return;
    const bool gpg = m_model->selectedFormat() == SigningFormat::gpg;
    m_formatPicker->setCurrentId(int(m_model->selectedFormat()));
    m_gpgSection->setVisible(gpg);
    m_sshSection->setVisible(!gpg);

    m_gpgProgram->setText(m_model->gpgProgram());
    // The key goes to the picker and to the field, so whichever of the two rows is visible shows
    // it.
    select(m_gpgKeyPicker, m_model->gpgSigningKey());
    setTextKeepingCursor(m_gpgKeyField, m_model->gpgSigningKey());
    select(m_sshKeyPicker, m_model->sshSigningKey());
    m_sshKeyRow->setText(m_model->sshSigningKey());
    m_allowedSigners->setText(m_model->sshAllowedSigners());
    m_signCommits->setChecked(m_model->signCommits());
    m_signTags->setChecked(m_model->signTags());

    // A setting whose read failed takes no edit: what git holds for it is unknown.
    const auto available = [this](const char *key) { return !m_model->isUnavailable(QString::fromLatin1(key)); };
    m_formatPicker->setEnabled(available("gpg.format"));
    m_gpgProgram->setEnabled(available("gpg.program"));
    m_allowedSigners->setEnabled(available("gpg.ssh.allowedSignersFile"));
    m_signCommits->setEnabled(available("commit.gpgsign"));
    m_signTags->setEnabled(available("tag.gpgsign"));
    // Git keeps the signing key of either format in user.signingkey, so one failed read disables
    // the controls of both sections. The list type is spelled out because the pointers differ in
    // class.
    for (QWidget *keyControl : std::initializer_list<QWidget *>{m_gpgKeyPicker, m_gpgKeyField, m_sshKeyPicker, m_sshKeyRow})
        keyControl->setEnabled(available("user.signingkey"));

    m_status->setText(m_model->summary());
    // Commits alone decide the emphasis: with just tags signed, the summary stays dimmed.
    setForeground(m_status, m_model->signCommits() ? ForegroundLevel::primary : ForegroundLevel::secondary);
    showError(m_errorText, m_model->errorMessage());
}

// Swaps between two ways of giving the key. With two keys found, the picker shows three entries,
// "None" included; with none found, the typed field and the hint take its place. The model is not
// checked here, as the calls come from the constructor after its own check and from the model's
// signal.
void SigningSettingsTab::showGPGKeys()
{
    const QList<SigningKeyEntry> keys = m_model->availableGPGKeys();
    fillKeyPicker(m_gpgKeyPicker, keys);
    select(m_gpgKeyPicker, m_model->gpgSigningKey());
    m_gpgForm->setRowVisible(m_gpgPickerRow, !keys.isEmpty());
    m_gpgForm->setRowVisible(m_gpgFieldRow, keys.isEmpty());
    m_gpgForm->setRowVisible(m_gpgHintRow, keys.isEmpty());
}

void SigningSettingsTab::showSSHKeys()
{
    const QList<SigningKeyEntry> keys = m_model->availableSSHKeys();
    fillKeyPicker(m_sshKeyPicker, keys);
    // Refilling has reset the picker, so the stored key is selected anew.
    select(m_sshKeyPicker, m_model->sshSigningKey());
    m_sshForm->setRowVisible(m_sshPickerRow, !keys.isEmpty());
    m_sshForm->setRowVisible(m_sshPathRow, keys.isEmpty());
    m_sshForm->setRowVisible(m_sshHintRow, keys.isEmpty());
}
