#pragma once

#include "Models/RemoteEntry.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// The remotes of the remotes sheet, one row each, in the service's order. The URL roles give
// the URLs as they may be shown and copied: without user-info, so a token in a URL never
// reaches the screen or the clipboard. The entries keep the real URLs.
class RemoteListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        FetchURLRole = Qt::UserRole + 1,
        PushURLRole,
        // Whether the push URL differs from the fetch URL (compared as git lists them).
        HasPushURLRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRemotes(const QList<RemoteEntry> &remotes);
    const QList<RemoteEntry> &remotes() const { return m_remotes; }
    const RemoteEntry &remoteAt(int row) const { return m_remotes.at(row); }

    // A URL as shown, copied and spoken.
    static QString shownURL(const QString &url);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<RemoteEntry> m_remotes;
};
