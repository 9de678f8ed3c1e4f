#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class CredentialManager;
class QLabel;
class QToolButton;
class TButton;
class TSymbol;
class TovikTextField;

// The window in which the user answers a question that git (or the ssh it starts) asks through
// the credential bridge. It holds no answer of its own: the field edits the bridge's userInput,
// and OK, Return and Cancel answer through the bridge. The question is shown as received, and
// what is typed stays hidden when the question asks for a secret.
//
// Opened by CredentialPromptPresenter for one question at a time and deleted when closed.
class CredentialPromptView : public QDialog
{
    Q_OBJECT

public:
    // The manager must outlive the dialog.
    explicit CredentialPromptView(CredentialManager *manager, QWidget *parent = nullptr);

    // Whether a question asks for a secret: a plain substring test on the lower-cased text, so
    // the "pin" of a host name counts too; hiding a user name by mistake costs little.
    static bool isSecretPrompt(const QString &text);

    static constexpr int sheetWidth = 360;
    static constexpr int questionWidth = 290;

    bool isSecret() const { return m_isSecret; }
    bool isRevealed() const { return m_isRevealed; }
    TSymbol *symbol() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *questionLabel() const { return m_question; }
    TovikTextField *field() const { return m_field; }
    QToolButton *revealButton() const { return m_reveal; }
    TButton *cancelButton() const { return m_cancel; }
    TButton *okButton() const { return m_ok; }

    // Escape, the window's close button and Cancel: the question is withdrawn.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void submit();
    void followPrompt(const QString &message);
    void followInput(const QString &text);
    void setRevealed(bool revealed);
    void updateEntry();
    void applyTheme();
    void fitHeight();

    QPointer<CredentialManager> m_manager;
    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_question;
    TovikTextField *m_field;
    QToolButton *m_reveal;
    TButton *m_cancel;
    TButton *m_ok;
    bool m_isSecret = false;
    bool m_isRevealed = false;
};
