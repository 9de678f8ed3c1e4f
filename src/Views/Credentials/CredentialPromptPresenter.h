#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class CredentialManager;
class CredentialPromptView;
class QWidget;

// Shows the credential dialog over a window exactly while the bridge shows a question, and makes
// every way the dialog goes away (an answer, Cancel, Escape, the close button, the bridge
// withdrawing the question) end with one cancelCredential(), which does nothing when the
// question was already answered.
class CredentialPromptPresenter : public QObject
{
    Q_OBJECT

public:
    // Where a question is shown: the window the user is working in when it comes, which may not
    // be the presenter's own (a clone started from another window asks there).
    using Host = std::function<QWidget *()>;

    // A child of the window; the manager must outlive it. Without a host, or when it names no
    // window, the dialog appears over the presenter's window.
    CredentialPromptPresenter(QWidget *window, CredentialManager *manager, Host host = {});

    // The dialog on screen, or null.
    CredentialPromptView *dialog() const { return m_dialog; }

private:
    void showingChanged(bool showing);
    void dialogFinished(const QObject *dialog);

    QPointer<QWidget> m_window;
    Host m_host;
    // The dialog that owes the dismissal; kept apart from m_dialog, which a deleted dialog clears.
    const QObject *m_shown = nullptr;
    QPointer<CredentialManager> m_manager;
    QPointer<CredentialPromptView> m_dialog;
};
