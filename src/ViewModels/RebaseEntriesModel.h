#pragma once

#include "Models/RebasePlan.h"
#include "Models/RebaseTodoEntry.h"

#include <QtCore/QAbstractListModel>

// The todo list of an interactive rebase while the user edits it: one row per entry, in the
// order git will run them. Rows move by drag and drop (moveRows); exec steps are added and
// removed by id; every other edit changes one entry in place.
class RebaseEntriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ActionRole,
        ShortHashRole,
        SubjectRole,
        ExecCommandRole,
        // "rebase-sheet.row.<short hash>" for a commit row; nothing for an exec step.
        RowIdentifierRole,
    };

    explicit RebaseEntriesModel(QObject *parent = nullptr);

    // Takes the listed entries only while there are none, so a second showing keeps the edits.
    void fillIfEmpty(const QList<RebaseTodoEntry> &initial);
    const QList<RebaseTodoEntry> &entries() const { return m_entries; }
    int rowOf(const QUuid &id) const;

    // Exec on a commit keeps the commit: the row keeps its action and a new exec step follows it
    // (a todo line of its own), since git's exec line names no commit.
    void setAction(int row, RebaseAction action);
    // Stored as typed.
    void setExecCommand(int row, const QString &command);
    // The entry keeps its action; an entry that is gone is left alone.
    void setRewordMessage(const QUuid &id, const QString &message);
    // A new exec step with an empty command at the end.
    void appendExec();
    // A new exec step with an empty command right after the row; its id.
    QUuid insertExecAfter(int row);
    // Every entry with that id.
    void removeEntries(const QUuid &id);
    // Moves fixup! and squash! commits after their targets.
    void autosquash(const QString &onto);

    // Something other than a drop is left, every exec step has a command git reads as one line,
    // and the plan does not begin by combining a commit with nothing.
    bool canStart() const;
    // Why Start is not offered, when the plan is one git would refuse; empty otherwise. Only
    // drops or a half-typed exec step need no words: what is missing can be seen in the list.
    QString startRefusal() const;
    // Some subject begins "fixup! " or "squash! ".
    bool canAutosquash() const;
    RebasePlan plan(const QString &onto) const;

    // Not blank (spaces and tabs) and no line break: a line break would add a todo line the user
    // never saw.
    static bool isRunnableExecCommand(const std::optional<QString> &command);
    // What the reword editor starts from: the message saved for the entry, else the commit's
    // whole message, else (where the listing gave no message) its subject.
    static QString messageToEdit(const RebaseTodoEntry &entry);
    // The first seven characters of the hash.
    static QString shortHash(const QString &hash);
    // "Rebase onto "main" (4 commits)" with the number of entries: every row counts, exec steps
    // and drops included, and the text stays the same for one.
    static QString headerText(const QString &onto, qsizetype count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    // The destination is a position in the list before the move, as list views count it.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

Q_SIGNALS:
    // Any change of the entries: counts, actions, commands, order.
    void entriesChanged();

private:
    void reset(QList<RebaseTodoEntry> entries);
    void changed(int row);

    QList<RebaseTodoEntry> m_entries;
};
