#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

class AppViewModel;

// The application's recent repositories as a list, newest first: the display text is the
// folder's name, PathRole the path that identifies the row.
class RecentRepositoriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole + 1 };

    explicit RecentRepositoriesModel(AppViewModel *app, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString pathAt(int row) const;
    // -1 when no entry has the path.
    int rowOfPath(const QString &path) const;

private:
    void reload();

    QPointer<AppViewModel> m_app;
    QStringList m_paths;
};
