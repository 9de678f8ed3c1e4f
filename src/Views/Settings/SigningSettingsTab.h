#pragma once

#include "Models/SigningKeyEntry.h"
#include "Views/Common/FileChooser.h"
#include "Views/Settings/SettingsForm.h"

#include <QtCore/QPointer>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class SettingsPathRow;
class SettingsSegmentedPicker;
class SigningSettingsViewModel;

// The Signing tab: the signing format, the program and key of the chosen format, whether commits
// and tags are signed, and a line on the resulting set-up. Every edit goes straight into the
// model; the settings window loads, applies and reverts it.
class SigningSettingsTab : public SettingsForm
{
    Q_OBJECT

public:
    SigningSettingsTab(SigningSettingsViewModel *model, FileChooser chooser = openFileDialog(),
                       QWidget *parent = nullptr);

    QToolButton *formatButton(SigningFormat format) const;
    SettingsPathRow *gpgProgramRow() const { return m_gpgProgram; }
    QComboBox *gpgKeyPicker() const { return m_gpgKeyPicker; }
    QLineEdit *gpgKeyField() const { return m_gpgKeyField; }
    QLabel *gpgKeyHint() const { return m_gpgHint; }
    QComboBox *sshKeyPicker() const { return m_sshKeyPicker; }
    SettingsPathRow *sshKeyRow() const { return m_sshKeyRow; }
    QLabel *sshKeyHint() const { return m_sshHint; }
    SettingsPathRow *allowedSignersRow() const { return m_allowedSigners; }
    QCheckBox *signCommitsToggle() const { return m_signCommits; }
    QCheckBox *signTagsToggle() const { return m_signTags; }
    QLabel *statusText() const { return m_status; }
    QLabel *errorText() const { return m_errorText; }
    // The section shown for each format; only the selected format's is visible.
    QWidget *gpgSection() const { return m_gpgSection; }
    QWidget *sshSection() const { return m_sshSection; }

private:
    void showModel();
    void showGPGKeys();
    void showSSHKeys();

    QPointer<SigningSettingsViewModel> m_model;
    SettingsSegmentedPicker *m_formatPicker;
    SettingsPathRow *m_gpgProgram;
    QComboBox *m_gpgKeyPicker;
    QLineEdit *m_gpgKeyField;
    QLabel *m_gpgHint;
    QComboBox *m_sshKeyPicker;
    SettingsPathRow *m_sshKeyRow;
    QLabel *m_sshHint;
    SettingsPathRow *m_allowedSigners;
    QCheckBox *m_signCommits;
    QCheckBox *m_signTags;
    QLabel *m_status;
    QLabel *m_errorText;
    QFormLayout *m_gpgForm;
    QFormLayout *m_sshForm;
    QWidget *m_gpgSection;
    QWidget *m_sshSection;
    // Form rows of the two ways to give each key.
    int m_gpgPickerRow = -1;
    int m_gpgFieldRow = -1;
    int m_gpgHintRow = -1;
    int m_sshPickerRow = -1;
    int m_sshPathRow = -1;
    int m_sshHintRow = -1;
};
