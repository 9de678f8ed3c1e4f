#include "ViewModels/RebaseEntriesModel.h"

#include "Models/BranchEntry.h"
#include "Models/TextTrimming.h"
#include "Services/LocalizationManager.h"
#include "Services/RebaseActionNames.h"

#include <algorithm>

using namespace Qt::StringLiterals;

RebaseEntriesModel::RebaseEntriesModel(QObject *parent) : QAbstractListModel(parent) {}

// Entries already present win, so a second call does not overwrite what the user has edited.
void RebaseEntriesModel::fillIfEmpty(const QList<RebaseTodoEntry> &initial)
{
    if (m_entries.isEmpty() && !initial.isEmpty())
        reset(initial);
}

// A model reset makes views drop their selection and persistent indexes, so single edits go
// through the finer notifications instead.
void RebaseEntriesModel::reset(QList<RebaseTodoEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    Q_EMIT entriesChanged();
}

int RebaseEntriesModel::rowOf(const QUuid &id) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == id)
            return row;
    }
    return -1;
}

// Views repaint the one row on dataChanged; entriesChanged serves those who depend on the list as
// a whole. The callers have checked the row.
void RebaseEntriesModel::changed(int row)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
    Q_EMIT entriesChanged();
}

void RebaseEntriesModel::setAction(int row, RebaseAction action)
{
    if (row < 0 || row >= m_entries.size() || m_entries[row].action == action)
        return;
    // Picking exec does not turn the commit into a command: the commit keeps its action and a new
    // command row goes below it. For row 2 the command becomes row 3.
    if (action == RebaseAction::exec) {
        insertExecAfter(row);
        return;
    }
    m_entries[row].action = action;
    changed(row);
}

void RebaseEntriesModel::setExecCommand(int row, const QString &command)
{
    // An entry with no command differs from one with an empty command, so setting an empty text on
    // the former still counts as a change.
    if (row < 0 || row >= m_entries.size() || m_entries[row].execCommand == command)
        return;
    m_entries[row].execCommand = command;
    changed(row);
}

// Goes by id, which stays right if rows are moved or removed while the message is being written;
// an id no longer listed is ignored.
void RebaseEntriesModel::setRewordMessage(const QUuid &id, const QString &message)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_entries[row].rewordMessage = message;
    changed(row);
}

// With three entries this passes 2 and inserts at 3; with none it passes -1 and inserts at 0.
void RebaseEntriesModel::appendExec() { insertExecAfter(int(m_entries.size()) - 1); }

QUuid RebaseEntriesModel::insertExecAfter(int row)
{
    RebaseTodoEntry entry;
    entry.id = QUuid::createUuid();
    entry.action = RebaseAction::exec;
    entry.execCommand = QString();
    // Copied out first, because the entry is moved into the list below.
    const QUuid id = entry.id;
    const int at = std::clamp(row + 1, 0, int(m_entries.size()));
    // Qt wants the new row announced before the list changes and confirmed after it, or views and
    // persistent indexes get out of step.
    beginInsertRows({}, at, at);
    m_entries.insert(at, std::move(entry));
    endInsertRows();
    Q_EMIT entriesChanged();
    return id;
}

void RebaseEntriesModel::removeEntries(const QUuid &id)
{
    bool removed = false;
    // Goes from the end so that a removal does not shift rows still to be looked at. All entries
    // with the id go, and entriesChanged follows once.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (m_entries[row].id != id)
            continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT entriesChanged();
}

void RebaseEntriesModel::autosquash(const QString &onto)
{
    RebasePlan plan = this->plan(onto);
    plan.autosquash();
    // Autosquash may reorder entries and change their actions together, so the list is replaced as
    // a whole.
    reset(std::move(plan.entries));
}

bool RebaseEntriesModel::isRunnableExecCommand(const std::optional<QString> &command)
{
    if (!command || command->contains(u'\n') || command->contains(u'\r'))
        return false;
    return !trimSpacesAndTabs(*command).isEmpty();
}

// One blank command blocks the start whatever else is listed. Otherwise something other than a
// drop must remain: an empty list or one of drops alone gives false, while two drops and the
// command "make" pass this part.
bool RebaseEntriesModel::canStart() const
{
    bool anyRun = false;
    for (const RebaseTodoEntry &entry : m_entries) {
        if (entry.action == RebaseAction::exec && !isRunnableExecCommand(entry.execCommand))
            return false;
        anyRun = anyRun || entry.action != RebaseAction::drop;
    }
    return anyRun && !RebasePlan::combinesIntoNothing(m_entries);
}

// Explains only the squash or fixup without an earlier commit. For a blank command or a list of
// drops the text is empty although canStart() is false, so emptiness does not mean that the rebase
// can start.
QString RebaseEntriesModel::startRefusal() const
{
    if (!RebasePlan::combinesIntoNothing(m_entries))
        return QString();
    return localized(u"The first commit cannot be squashed or fixed up: there is no earlier commit in the rebase "
                     "to combine it with."_s);
}

bool RebaseEntriesModel::canAutosquash() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const RebaseTodoEntry &entry) {
        return entry.subject.startsWith(u"fixup! "_s) || entry.subject.startsWith(u"squash! "_s);
    });
}

RebasePlan RebaseEntriesModel::plan(const QString &onto) const { return RebasePlan{onto, m_entries}; }

// A message already typed wins, even an empty one; then the commit's full message, and the subject
// when that is empty.
QString RebaseEntriesModel::messageToEdit(const RebaseTodoEntry &entry)
{
    if (entry.rewordMessage)
        return *entry.rewordMessage;
    return entry.message.isEmpty() ? entry.subject : entry.message;
}

QString RebaseEntriesModel::shortHash(const QString &hash) { return hash.left(7); }

QString RebaseEntriesModel::headerText(const QString &onto, qsizetype count)
{
    return localizedFormat(u"Rebase onto \"%@\" (%d commits)"_s, {refNameWithoutNamespace(onto), qlonglong(count)});
}

int RebaseEntriesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RebaseEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const RebaseTodoEntry &entry = m_entries[index.row()];
    const bool exec = entry.action == RebaseAction::exec;
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
        return entry.subject;
    case Qt::AccessibleTextRole:
        // Command rows made here carry no hash or subject to read out.
        if (exec)
            return localized(u"Shell command"_s);
        return localizedFormat(u"Commit %@: %@, action: %@"_s,
                               {shortHash(entry.hash), entry.subject, displayName(entry.action)});
    case IdRole:
        return entry.id;
    case ActionRole:
        return int(entry.action);
    case ShortHashRole:
        return shortHash(entry.hash);
    case ExecCommandRole:
        return entry.execCommand.value_or(QString());
    case RowIdentifierRole:
        // Built from the hash, which command rows made here lack, so they get no identifier. A
        // hash starting 0123456789 gives "rebase-sheet.row.0123456".
        return exec ? QVariant() : QVariant(u"rebase-sheet.row."_s + shortHash(entry.hash));
    default:
        return {};
    }
}

Qt::ItemFlags RebaseEntriesModel::flags(const QModelIndex &index) const
{
    // Rows are dragged onto the gaps between rows, never onto a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions RebaseEntriesModel::supportedDropActions() const { return Qt::MoveAction; }

// destinationChild counts rows as they are before the move and names the row the block goes in
// front of; the list's size means the end.
bool RebaseEntriesModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                  const QModelIndex &destinationParent, int destinationChild)
{
    const int size = int(m_entries.size());
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > size || destinationChild < 0 || destinationChild > size)
        return false;
    // Onto itself or just after itself: nothing moves.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    // Must come before the list is touched, and takes the destination in the old numbering, unlike
    // the insertion below.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    QList<RebaseTodoEntry> moved = m_entries.mid(sourceRow, count);
    m_entries.remove(sourceRow, count);
    // Taking the block out shifts the rows behind it up by count. Moving rows 1 and 2 of A B C D E
    // to 4 leaves A D E, and inserting at 4 - 2 = 2 gives A D B C E. A move upwards needs no
    // correction.
    const int insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        m_entries.insert(insertAt + i, moved[i]);
    endMoveRows();
    Q_EMIT entriesChanged();
    return true;
}
