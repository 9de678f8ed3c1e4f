#pragma once

#include "Models/BlameEntry.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// One row per line of a blame: the entries' lines in order, each knowing its entry and offset.
// Only the first line of an entry shows who changed it, when and in which commit.
class BlameRowModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        LineNumberRole = Qt::UserRole + 1, // qint64
        IsEntryStartRole,                  // the first line of its entry
        AuthorRole,                        // these three only on an entry's first line
        DateRole,
        ShortHashRole,
    };

    explicit BlameRowModel(QObject *parent = nullptr);

    void setEntries(const QList<BlameEntry> &entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        qsizetype entry;
        qsizetype offset;
    };

    QList<BlameEntry> m_entries;
    QList<Row> m_rows;
};
