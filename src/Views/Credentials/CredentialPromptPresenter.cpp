#include "Views/Credentials/CredentialPromptPresenter.h"

#include "Services/CredentialManager.h"
#include "Views/Credentials/CredentialPromptView.h"

#include <QtWidgets/QWidget>

CredentialPromptPresenter::CredentialPromptPresenter(QWidget *window, CredentialManager *manager, Host host)
    : QObject(window), m_window(window), m_host(std::move(host)), m_manager(manager)
{
    connect(manager, &CredentialManager::isShowingPromptChanged, this, &CredentialPromptPresenter::showingChanged);
    if (manager->isShowingPrompt())
        showingChanged(true);
}

void CredentialPromptPresenter::showingChanged(bool showing)
{
    if (showing) {
        if (m_dialog || !m_manager)
            return;
        QWidget *over = m_host ? m_host() : nullptr;
        auto *dialog = new CredentialPromptView(m_manager, over ? over : m_window.data());
        m_dialog = dialog;
        m_shown = dialog;
        connect(dialog, &QDialog::finished, this, [this, dialog] { dialogFinished(dialog); });
        // A window that closes takes its dialog with it; the question must not stay open then.
        connect(dialog, &QObject::destroyed, this, [this](QObject *gone) {
            // Half destroyed: none of its own slots may run on what the dismissal signals.
            if (m_manager)
                QObject::disconnect(m_manager, nullptr, gone, nullptr);
            dialogFinished(gone);
        });
        dialog->open();
        return;
    }
    // The question was answered or withdrawn: the dialog goes, and its finished() makes the one
    // call every dismissal owes.
    if (m_dialog)
        m_dialog->done(QDialog::Rejected);
}

void CredentialPromptPresenter::dialogFinished(const QObject *dialog)
{
    // A dialog can report finished more than once (closed by the flag, then by its own button,
    // then deleted); only the first report of the current dialog counts.
    if (dialog != m_shown)
        return;
    m_shown = nullptr;
    m_dialog = nullptr;
    if (!m_manager)
        return;
    m_manager->setIsShowingPrompt(false);
    m_manager->cancelCredential();
}
