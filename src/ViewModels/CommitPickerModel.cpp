/*
 * Presents a list of commits as rows with one fixed row for the current HEAD on top, so commit i
 * sits at row i + 1. The selection lives in m_selected, apart from the list, and no value means
 * HEAD. Each change of selection announces the selected role for all rows, which covers both the
 * old and the new choice.
 */
#include "ViewModels/CommitPickerModel.h"

#include "Services/LocalizationManager.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void CommitPickerModel::setCommits(const QList<CommitEntry> &commits)
{
    beginResetModel();
    m_commits = commits;
    // Done inside the reset, so views see the finished list only: a selected commit missing from
    // the new one goes to row 1.
    if (m_selected && !lists(m_selected->hash))
        m_commits.prepend(*m_selected);
    endResetModel();
}

bool CommitPickerModel::lists(const QString &hash) const
{
    return std::any_of(m_commits.cbegin(), m_commits.cend(),
                       [&hash](const CommitEntry &commit) { return commit.hash == hash; });
}

void CommitPickerModel::selectCommit(const CommitEntry &commit)
{
    m_selected = commit;
    if (!lists(commit.hash)) {
        beginInsertRows({}, 1, 1);
        m_commits.prepend(commit);
        endInsertRows();
    }
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {IsSelectedRole});
}

void CommitPickerModel::selectRow(int row)
{
    // The size itself is a valid row because of the HEAD row: with 3 commits, rows 0 to 3 exist
    // and row 3 is the commit at index 2.
    if (row < 0 || row > m_commits.size())
        return;
    if (row == 0)
        m_selected.reset();
    else
        m_selected = m_commits.at(row - 1);
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {IsSelectedRole});
}

int CommitPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_commits.size()) + 1;
}

QVariant CommitPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() > m_commits.size())
        return {};
    const bool isHead = index.row() == 0;
    const CommitEntry *commit = isHead ? nullptr : &m_commits.at(index.row() - 1);
    const bool selected = isHead ? !m_selected : (m_selected && m_selected->hash == commit->hash);
    const QString hashLabel = isHead ? u"HEAD"_s : commit->abbreviatedHash;
    const QString subject = isHead ? localized(u"Current HEAD"_s) : commit->subject;
    switch (role) {
    case Qt::DisplayRole:
        return subject;
    case HashLabelRole:
        return hashLabel;
    case IsSelectedRole:
        return selected;
    case Qt::AccessibleTextRole:
        return localizedFormat(selected ? u"Selected commit %@: %@"_s : u"Commit %@: %@"_s, {hashLabel, subject});
    default:
        return {};
    }
}
