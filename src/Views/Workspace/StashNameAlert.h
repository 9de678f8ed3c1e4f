#pragma once

#include <QtWidgets/QDialog>

#include <functional>

class QLabel;
class TButton;
class TovikTextField;

// The toolbar's small window asking for a stash name before it stashes. It edits the typed text,
// shows the proposed default name as the placeholder, and hands over on Stash (the default, Return)
// or Cancel (Escape); its host decides what runs and when it closes.
class StashNameAlert final : public QDialog
{
    Q_OBJECT

public:
    StashNameAlert(const QString &text, const QString &placeholder, QWidget *parent = nullptr);

    TovikTextField *nameField() const { return m_field; }
    TButton *stashButton() const { return m_stash; }
    TButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    void applyTheme();

    QLabel *m_title;
    QLabel *m_message;
    TovikTextField *m_field;
    TButton *m_cancel;
    TButton *m_stash;
};
