#pragma once

#include "ViewModels/SigningSettingsViewModel.h"
#include "Views/Common/FileChooser.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class AppearanceController;
class GeneralSettingsViewModel;
class GitBinaryProberProtocol;
class GitConfigProtocol;
class GitExecutorProtocol;
class GitSettingsViewModel;
class KeybindingStore;
class LocalizationManager;
class Preferences;
class QMessageBox;
class QPushButton;
class QTabWidget;
class Scheduler;
class SigningKeyServiceProtocol;
class ThemeEngine;
class ToastManager;
class ToastOverlay;

// The settings window. It owns the general, Git and signing models and a toast queue of its own,
// shows the five tabs, and settles the edits: Cancel discards them, Apply writes them, OK writes
// them and closes. Every showing snapshots the theme engine and reloads the Git and signing
// models; closing reverts the engine. Key bindings are written by their tab at once and are not
// part of any of this.
//
// The program makes it once and only hides it, so a write started by Apply or OK finishes after
// the window is gone from the screen. GUI thread.
class SettingsView : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<GitConfigProtocol> gitConfig;
        std::shared_ptr<GitBinaryProberProtocol> prober;
        std::shared_ptr<SigningKeyServiceProtocol> signingKeys;
        // Switched to a newly chosen git executable; may be null.
        std::shared_ptr<GitExecutorProtocol> executor;
        Preferences &preferences;
        LocalizationManager &localization;
        // The queue's clock.
        Scheduler &scheduler;
        // Each may be null.
        ThemeEngine *engine = nullptr;
        AppearanceController *appearance = nullptr;
        KeybindingStore *keybindings = nullptr;
        FileChooser chooser = openFileDialog();
    };

    // The services must outlive the window.
    explicit SettingsView(Services services, QWidget *parent = nullptr);
    ~SettingsView() override;

    static constexpr int windowWidth = 500;
    // The Git tab, where a mismatched e-mail is edited by hand.
    static constexpr int gitTabIndex = 2;

    GeneralSettingsViewModel &generalViewModel() const { return *m_general; }
    GitSettingsViewModel &gitViewModel() const { return *m_git; }
    SigningSettingsViewModel &signingViewModel() const { return *m_signing; }
    ToastManager &toastManager() const { return *m_toasts; }
    ToastOverlay *toastOverlay() const { return m_overlay; }

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *okButton() const { return m_ok; }
    // The identity-mismatch alert while it is open, else null.
    QMessageBox *identityAlert() const;

    // The general model's changes, else the Git model's, else the signing model's.
    bool hasChanges() const;
    // Loads of this showing, a write or an e-mail update are running: Apply and OK wait.
    bool isBusy() const { return m_loadsRunning > 0 || m_runsRunning > 0; }
    const std::optional<SigningSettingsViewModel::IdentityMismatch> &mismatchInfo() const { return m_mismatchInfo; }
    // The alert's message; none without a mismatch.
    std::optional<QString> identityMismatchMessage() const;

    // Reverts the three models and the theme engine, and closes. Writes nothing. While a write
    // runs, it closes at once and reverts when the write has ended, to what the write saved.
    void cancel();
    // Starts a write of everything; OK (dismiss) closes the window when it ends well. Does nothing
    // while the window is busy.
    void apply(bool dismiss);
    // The alert's "Update Email": writes the key's e-mail as the git e-mail, then reloads the
    // Git model.
    void updateEmail();
    // The alert's "Edit Manually": shows the Git tab.
    void editManually();

    // Escape and Reject are Cancel.
    void reject() override;

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The close button only hides: the models keep their edits, the theme engine is reverted.
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> applyAll();
    QCoro::Task<> runUpdateEmail();
    bool anyWriteFailed() const;
    void keepAppliedTheme();
    // Ends a write or an e-mail update; the last to end after a Cancel or close reverts.
    void endRun();
    void showSaved();
    void showIdentityAlert();
    void addTab(QWidget *content, const QString &title, const QString &symbol, const QString &identifier);
    void refreshTabIcons();
    void setBusyCounts(int loads, int runs);
    void updateButtons();
    void retranslateOpenWindows();

    Services m_services;
    GeneralSettingsViewModel *m_general;
    GitSettingsViewModel *m_git;
    SigningSettingsViewModel *m_signing;
    ToastManager *m_toasts;
    QTabWidget *m_tabs;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    QPushButton *m_ok;
    ToastOverlay *m_overlay;
    QPointer<QMessageBox> m_identityAlert;
    QStringList m_tabSymbols;

    std::optional<SigningSettingsViewModel::IdentityMismatch> m_mismatchInfo;
    bool m_dismissAfterApply = false;
    // Raised at every showing and hiding: the loads of an earlier showing stop at their next step.
    quint64 m_showing = 0;
    int m_loadsRunning = 0;
    int m_runsRunning = 0;
    // Cancel or close came while a write ran: the models and the engine revert when it ends.
    bool m_revertAfterRun = false;
};
