#pragma once

#include "Models/RebasePlan.h"
#include "Models/RebaseTodoEntry.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QDialog>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QMenu;
class RebaseEntriesModel;
class RebaseRowDelegate;
class RewordMessageDialog;
class TButton;

// The todo list of an interactive rebase, edited before it starts: an action per commit, a new
// message for a reworded commit, exec steps, drag to reorder and autosquash. It runs no git and
// never closes itself: Start Rebase and Cancel (Escape, the window's close button) call the
// presenter, which closes it with dismiss().
class InteractiveRebaseSheet : public QDialog
{
    Q_OBJECT

public:
    using StartHandler = std::function<void(const RebasePlan &)>;
    using CancelHandler = std::function<void()>;

    InteractiveRebaseSheet(const QString &ontoBranch, QList<RebaseTodoEntry> initialEntries, StartHandler onStart,
                           CancelHandler onCancel, QWidget *parent = nullptr);
    ~InteractiveRebaseSheet() override;

    RebaseEntriesModel *entriesModel() const { return m_model; }
    QListView *listView() const { return m_list; }
    QString headerText() const;
    TButton *startButton() const { return m_start; }
    // Says why Start is not offered for a plan git would refuse; hidden otherwise.
    QLabel *startRefusalLabel() const { return m_startRefusal; }
    TButton *cancelButton() const { return m_cancel; }
    TButton *autosquashButton() const { return m_autosquash; }
    TButton *addExecButton() const { return m_addExec; }
    // The open reword editor, if any.
    RewordMessageDialog *rewordEditor() const { return m_rewordEditor; }
    const std::optional<QUuid> &rewordingEntryId() const { return m_rewordingId; }

    // Opens the row's action menu below its label, as a click on the label does.
    QMenu *openActionMenu(int row, QPoint globalPosition);
    // Opens the reword editor on the row's entry, as its edit button does.
    void editMessage(int row);

    // Closes the sheet for its presenter without calling either handler.
    void dismiss();

    // Calls the cancel handler; the sheet stays until the presenter dismisses it.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void entriesChanged();
    // A persistent editor on every exec row, none on the others.
    void syncExecEditors();
    // Puts the keyboard into the command field of that exec step.
    void focusExecStep(const QUuid &id);
    void applyTheme();

    QString m_onto;
    QList<RebaseTodoEntry> m_initialEntries;
    StartHandler m_onStart;
    CancelHandler m_onCancel;
    RebaseEntriesModel *m_model;
    RebaseRowDelegate *m_delegate;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_topDivider;
    QListView *m_list;
    QWidget *m_bottomDivider;
    QLabel *m_startRefusal;
    TButton *m_autosquash;
    TButton *m_addExec;
    TButton *m_cancel;
    TButton *m_start;
    std::optional<QUuid> m_rewordingId;
    QString m_rewordText;
    QPointer<RewordMessageDialog> m_rewordEditor;
};
