/*
 * Flattens blame entries into list rows: setEntries stores the entries and one pair of entry and
 * offset per line, rowCount counts the pairs, and data follows a pair back to its entry. The pairs
 * are positions in the stored list, so both are replaced together within one model reset.
 */
#include "Views/Changes/BlameRowModel.h"

#include "Models/CommitRow.h"
#include "Services/SheetDateFormats.h"
#include "Views/Common/CodeRowsView.h"

BlameRowModel::BlameRowModel(QObject *parent) : QAbstractListModel(parent) {}

void BlameRowModel::setEntries(const QList<BlameEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    m_rows.clear();
    // Entries of 2 and 1 lines give the pairs (0,0), (0,1) and (1,0); an entry without lines gives
    // no row.
    for (qsizetype entry = 0; entry < m_entries.size(); ++entry)
        for (qsizetype offset = 0; offset < m_entries.at(entry).lines.size(); ++offset)
            m_rows.append({entry, offset});
    endResetModel();
}


int BlameRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant BlameRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const BlameEntry &entry = m_entries.at(row.entry);
    const bool start = row.offset == 0;
    switch (role) {
    case Qt::DisplayRole:
    case CodeRowsView::CopyTextRole:
        return entry.lines.at(row.offset);
    case LineNumberRole:
        return entry.finalLineNumber + row.offset;
    case IsEntryStartRole:
        return start;
    case AuthorRole:
        return start ? QVariant(entry.authorName) : QVariant();
    case DateRole:
        return start ? QVariant(SheetDateFormats::blameDate(entry.authorDate)) : QVariant();
    case ShortHashRole:
        return start ? QVariant(shortHash(entry.hash)) : QVariant();
    default:
        return {};
    }
}
