/*
 * Mirrors the application model's recent repositories as a list of paths, which the row count, the
 * roles and both lookups read. The constructor and each recentRepositoriesChanged signal run
 * reload, the one place that writes the list.
 */
#include "ViewModels/RecentRepositoriesModel.h"

#include "Models/LastPathComponent.h"
#include "ViewModels/AppViewModel.h"

RecentRepositoriesModel::RecentRepositoriesModel(AppViewModel *app, QObject *parent)
    : QAbstractListModel(parent), m_app(app)
{
    if (m_app)
        connect(m_app, &AppViewModel::recentRepositoriesChanged, this, &RecentRepositoriesModel::reload);
    reload();
}

int RecentRepositoriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant RecentRepositoriesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &path = m_paths.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return lastPathComponent(path);
    case Qt::ToolTipRole:
    case PathRole:
        return path;
    default:
        return {};
    }
}

QString RecentRepositoriesModel::pathAt(int row) const
{
    // A row outside the list, such as the -1 that rowOfPath gives for an unknown path, yields a
    // null string.
    return row >= 0 && row < m_paths.size() ? m_paths.at(row) : QString();
}

int RecentRepositoriesModel::rowOfPath(const QString &path) const { return int(m_paths.indexOf(path)); }

void RecentRepositoriesModel::reload()
{
    QStringList paths;
    if (m_app) {
        for (const RepoEntry &entry : m_app->recentRepositories())
            paths.append(entry.path);
    }
    // An unchanged list stops here, because a reset makes attached views drop their selection and
    // current row.
    if (paths == m_paths)
        return;
    beginResetModel();
    m_paths = paths;
    endResetModel();
}
