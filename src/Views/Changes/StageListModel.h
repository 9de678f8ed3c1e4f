#pragma once

#include "Models/FileChange.h"
#include "Models/FileTreeNode.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QHash>
#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

// The rows of one changes list: files in the shown order, or folders and files as a tree. Rebuilt
// when the list or the display mode changes; reading a row is a lookup.
class StageListModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        FileRole = Qt::UserRole + 1, // QVariant of FileChange; none for a folder
        IdRole,                      // the file's id, or the folder's path
        IsFolderRole,
        // "changes-pane.file." + path on flat rows; tree rows carry none.
        IdentifierRole,
        // The name shown instead of the last path component, if any, as it stands (Qt::DisplayRole
        // gives the row's text).
        DisplayNameRole,
    };

    explicit StageListModel(QObject *parent = nullptr);

    // Flat rows in the given order, each named by the map (file id → name) when it has one.
    void setFlat(const QList<FileChange> &files, const QHash<QString, QString> &displayNames);
    void setTree(const QList<FileTreeNode> &nodes);
    bool isTree() const { return m_isTree; }

    // The index of the file with this id, if a row shows it.
    QModelIndex indexOfFile(const QString &id) const;
    const FileChange *fileAt(const QModelIndex &index) const;
    // The rows of the files with these ids, as one range per run of consecutive rows under one
    // parent, in row order: a selection model compares every range it is given with every other,
    // so a whole list must reach it as one range, not one per row.
    QItemSelection selectionOf(const QSet<QString> &ids) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Item
    {
        std::optional<FileChange> file;
        QString id;
        QString name;
        // The name as the row shows it: one line, every character visible.
        QString shownName;
        std::optional<QString> displayName;
        int parent = -1;
        int row = 0;
        QList<int> children;
    };

    int addTreeNode(const FileTreeNode &node, int parent, int row);

    QList<Item> m_items;
    QList<int> m_roots;
    QHash<QString, int> m_itemOfFile;
    bool m_isTree = false;
};
