#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class CredentialManager;
class CredentialPromptView;
class QWidget;
class ThemeEngine;

// Shows the credential dialog over a window exactly while the bridge shows a question, and makes
// every way the dialog goes away (an answer, Cancel, Escape, the close button, the bridge
// withdrawing the question) end with one cancelCredential(), which does nothing when the
// question was already answered.
class CredentialPromptPresenter : public QObject
{
    Q_OBJECT

public:
    // A child of the window; the manager and the engine (which may be null) must outlive it.
    CredentialPromptPresenter(QWidget *window, CredentialManager *manager, ThemeEngine *engine);

    // The dialog on screen, or null.
    CredentialPromptView *dialog() const { return m_dialog; }

private:
    void showingChanged(bool showing);
    void dialogFinished(CredentialPromptView *dialog);

    QPointer<QWidget> m_window;
    QPointer<CredentialManager> m_manager;
    QPointer<ThemeEngine> m_engine;
    QPointer<CredentialPromptView> m_dialog;
};
