/*
 * Serves a copy of the remotes that setRemotes replaces whole; the roles pass URLs through
 * shownURL, while remotes() and remoteAt() give the entries unaltered.
 */
#include "ViewModels/RemoteListModel.h"

#include "Support/LogRedaction.h"

void RemoteListModel::setRemotes(const QList<RemoteEntry> &remotes)
{
    beginResetModel();
    m_remotes = remotes;
    endResetModel();
}

QString RemoteListModel::shownURL(const QString &url) { return removeUserInfo(url); }

int RemoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_remotes.size());
}

QVariant RemoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_remotes.size())
        return {};
    const RemoteEntry &remote = m_remotes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return remote.name;
    case FetchURLRole:
        return shownURL(remote.fetchURL);
    case PushURLRole:
        return shownURL(remote.pushURL);
    case HasPushURLRole:
        // Compares the stored URLs, not the shown ones: two that differ only in user-info give
        // true, although both URL roles then show the same text.
        return remote.pushURL != remote.fetchURL;
    case Qt::AccessibleTextRole:
        return QString(remote.name + u", " + shownURL(remote.fetchURL));
    default:
        return {};
    }
}
