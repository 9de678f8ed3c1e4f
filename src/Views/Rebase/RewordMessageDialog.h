#pragma once

#include <QtWidgets/QDialog>

class QPlainTextEdit;
class TButton;

// The new message of a reworded commit: a multi-line editor with Cancel and Save. Save is offered
// only for a message that is not blank; the text is kept exactly as typed. A window of its own, it
// paints in the theme the application gives it when it is shown.
class RewordMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RewordMessageDialog(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *editor() const { return m_editor; }
    TButton *saveButton() const { return m_save; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QPlainTextEdit *m_editor;
    TButton *m_cancel;
    TButton *m_save;
};
