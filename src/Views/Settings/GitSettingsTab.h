#pragma once

#include "Views/Common/FileChooser.h"
#include "Views/Settings/SettingsForm.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

class GitSettingsViewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class SettingsPathRow;

// The Git tab: the git executable Tovik runs, the user's identity, the default branch, the SSH
// command and the global excludes file. Every edit goes straight into the model; the settings
// window applies or reverts it.
class GitSettingsTab : public SettingsForm
{
    Q_OBJECT

public:
    // The value of the picker's "Custom..." entry; never a path.
    static constexpr QStringView customMarker = u"__custom__";

    GitSettingsTab(GitSettingsViewModel *model, FileChooser chooser = openFileDialog(), QWidget *parent = nullptr);

    QComboBox *binaryPicker() const { return m_binaryPicker; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *defaultBranchField() const { return m_defaultBranch; }
    SettingsPathRow *sshCommandRow() const { return m_sshCommand; }
    SettingsPathRow *globalExcludesRow() const { return m_globalExcludes; }
    QLabel *errorText() const { return m_errorText; }
    // A refused custom executable, under the picker where it was chosen; hidden otherwise.
    QLabel *binaryErrorText() const { return m_binaryErrorText; }
    // The last executable the selection changed to while the tab was on screen.
    QString previousBinaryPath() const { return m_previousBinaryPath; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showModel();
    void showBinaries();
    void showSelectedBinary();
    void selectionChanged();
    QCoro::Task<> chooseCustomBinary(QString path);
    void restoreSelection();

    QPointer<GitSettingsViewModel> m_model;
    FileChooser m_chooser;
    QComboBox *m_binaryPicker;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_defaultBranch;
    SettingsPathRow *m_sshCommand;
    SettingsPathRow *m_globalExcludes;
    QLabel *m_errorText;
    QLabel *m_binaryErrorText;
    // The model's message about the custom executable this tab last had refused; shown under
    // the picker for as long as the model holds it.
    std::optional<QString> m_binaryRefusal;
    QString m_previousBinaryPath;
    bool m_watchingSelection = false;
};
