#include "Views/Credentials/CredentialPromptPresenter.h"

#include "Services/CredentialManager.h"
#include "Services/ThemeEngine.h"
#include "Views/Credentials/CredentialPromptView.h"

#include <QtWidgets/QWidget>

CredentialPromptPresenter::CredentialPromptPresenter(QWidget *window, CredentialManager *manager,
                                                     ThemeEngine *engine)
    : QObject(window), m_window(window), m_manager(manager), m_engine(engine)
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
        auto *dialog = new CredentialPromptView(m_manager, m_engine, m_window);
        m_dialog = dialog;
        connect(dialog, &QDialog::finished, this, [this, dialog] { dialogFinished(dialog); });
        dialog->open();
        return;
    }
    // The question was answered or withdrawn: the dialog goes, and its finished() makes the one
    // call every dismissal owes.
    if (m_dialog)
        m_dialog->done(QDialog::Rejected);
}

void CredentialPromptPresenter::dialogFinished(CredentialPromptView *dialog)
{
    // A dialog can report finished more than once (closed by the flag, then by its own button);
    // only the first report of the current dialog counts.
    if (dialog != m_dialog)
        return;
    m_dialog = nullptr;
    if (!m_manager)
        return;
    m_manager->setIsShowingPrompt(false);
    m_manager->cancelCredential();
}
