#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;
class RebaseEntriesModel;
class TovikTextField;

// An exec step of the rebase sheet: "exec", the shell command as typed, and a button that removes
// the step. Every edit is stored at once; a command git cannot take as one line is marked.
class ExecStepEditor : public QWidget
{
    Q_OBJECT

public:
    ExecStepEditor(RebaseEntriesModel *model, const QUuid &id, QWidget *parent = nullptr);

    // Shown without moving the cursor when it is already the field's text.
    void setCommand(const QString &command);
    TovikTextField *field() const { return m_field; }
    QToolButton *removeButton() const { return m_remove; }

private:
    void applyTheme();
    void markValidity();

    QPointer<RebaseEntriesModel> m_model;
    QUuid m_id;
    QLabel *m_word;
    TovikTextField *m_field;
    QToolButton *m_remove;
};
