#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QPlainTextEdit;
class TButton;
class ThemeEngine;

// The new message of a reworded commit: a multi-line editor with Cancel and Save. Save is offered
// only for a message that is not blank; the text is kept exactly as typed.
class RewordMessageDialog : public QDialog
{
    Q_OBJECT

public:
    RewordMessageDialog(const QString &text, ThemeEngine *engine, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *editor() const { return m_editor; }
    TButton *saveButton() const { return m_save; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QPointer<ThemeEngine> m_engine;
    QPlainTextEdit *m_editor;
    TButton *m_cancel;
    TButton *m_save;
};
