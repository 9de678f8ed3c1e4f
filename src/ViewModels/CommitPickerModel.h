#pragma once

#include "Models/CommitEntry.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>

// The rows of the create-tag sheet's commit picker: "Current HEAD" first, then the commits in
// the service's order. The selection is kept here by hash, so it survives a reload of the list;
// a chosen commit that the list lacks is listed right after "Current HEAD", so the picker always
// shows what will be tagged.
class CommitPickerModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // "HEAD" or the abbreviated hash.
        HashLabelRole = Qt::UserRole + 1,
        IsSelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setCommits(const QList<CommitEntry> &commits);
    const QList<CommitEntry> &commits() const { return m_commits; }
    // None: the current HEAD.
    const std::optional<CommitEntry> &selectedCommit() const { return m_selected; }
    // Row 0 selects the current HEAD.
    void selectRow(int row);
    void selectCommit(const CommitEntry &commit);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool lists(const QString &hash) const;

    QList<CommitEntry> m_commits;
    std::optional<CommitEntry> m_selected;
};
