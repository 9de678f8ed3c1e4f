/*
 * Flattens the hunks of one file into list rows that hold only positions, and answers for text,
 * selection and tokens by following those positions back into the diff. setFile and setLayout both
 * rebuild the rows inside a model reset; setFile also recounts the line bases and clears the
 * tokens, which setLayout can keep because they are indexed by diff line and not by row. Row and
 * hunk lookups index the vectors directly, so callers must pass ones that exist.
 */
#include "Views/Diff/HunkRowModel.h"

#include "Views/Common/CodeRowsView.h"
#include "Views/Common/CodeTextLayout.h"
#include "Views/Diff/SplitDiffRow.h"

#include <algorithm>

HunkRowModel::HunkRowModel(QObject *parent) : QAbstractListModel(parent) {}

void HunkRowModel::setFile(FileDiff file, SourceLanguage language)
{
    beginResetModel();
    m_file = std::move(file);
    m_language = language;
    m_lineBase.clear();
    m_lineBase.reserve(std::size_t(m_file.hunks.size()));
    qint32 lines = 0;
    m_largestLineNumber = 0;
    for (const DiffHunk &hunk : std::as_const(m_file.hunks)) {
        // Stored before the hunk's own lines are added: hunks of 3, 5 and 2 lines get the bases 0,
        // 3 and 8, and the token cache is then reset for 10 lines.
        m_lineBase.push_back(lines);
        lines += qint32(hunk.lines.size());
        for (const DiffLine &line : hunk.lines)
            m_largestLineNumber = std::max({m_largestLineNumber, line.oldLineNumber.value_or(0),
                                            line.newLineNumber.value_or(0)});
    }
    m_tokens.reset(lines);
    rebuildRows();
    endResetModel();
}

void HunkRowModel::setLayout(HunkLayout layout)
{
    if (layout == m_layout)
        return;
    beginResetModel();
    m_layout = layout;
    rebuildRows();
    endResetModel();
}

void HunkRowModel::rebuildRows()
{
    m_rows.clear();
    m_headerRows.clear();
    std::size_t total = 0;
    for (const DiffHunk &hunk : std::as_const(m_file.hunks))
        total += 1 + std::size_t(hunk.lines.size());
    m_rows.reserve(total);
    m_headerRows.reserve(std::size_t(m_file.hunks.size()) + 1);
    for (qint32 h = 0; h < qint32(m_file.hunks.size()); ++h) {
        const QList<DiffLine> &lines = m_file.hunks[h].lines;
        m_headerRows.push_back(qint32(m_rows.size()));
        m_rows.push_back({h, -1, -1, RowKind::header});
        if (m_layout == HunkLayout::unified) {
            for (qint32 i = 0; i < qint32(lines.size()); ++i)
                m_rows.push_back({h, i, i, RowKind::line});
        } else {
            for (const SplitLinePair &pair : pairSplitLines(lines))
                m_rows.push_back({h, pair.left, pair.right, RowKind::line});
        }
    }
    // The closing entry lets lastRow treat the last hunk like the others. Two unified hunks of 3
    // and 2 lines have headers at rows 0 and 4 and this entry is 7, so lastRow(1) is 6.
    m_headerRows.push_back(qint32(m_rows.size()));
    // The reserve counted a row for each line; side by side, a deletion and an addition can share
    // one, and the spare capacity would count in byteSize.
    m_rows.shrink_to_fit();
    // Heights belong to row numbers, which mean other lines after a rebuild.
    m_heights.reset(qsizetype(m_rows.size()));
}

int HunkRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HunkRowModel::headerRow(int hunk) const { return m_headerRows[std::size_t(hunk)]; }

int HunkRowModel::lastRow(int hunk) const { return m_headerRows[std::size_t(hunk) + 1] - 1; }

QString HunkRowModel::copyText(int row) const
{
    const Row &r = m_rows[std::size_t(row)];
    if (r.kind == RowKind::header)
        return {};
    // A changed pair yields its new text; the left position is used just for a deletion with no
    // partner.
    const qint32 side = r.right >= 0 ? r.right : r.left;
    return line(r.hunk, side).content;
}

QVariant HunkRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (r.kind == RowKind::header)
            return hunk(r.hunk).sectionHeader.value_or(QString());
        return copyText(index.row());
    case CodeRowsView::CopyTextRole:
        if (r.kind == RowKind::header)
            return {};
        return copyText(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags HunkRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers are not text of the file: they take no part in a selection.
    if (m_rows[std::size_t(index.row())].kind == RowKind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::span<const LineTokenCache::Token> HunkRowModel::tokens(int hunk, int position) const
{
    const DiffLine &l = line(hunk, position);
    if (l.type == DiffLineType::noNewlineAtEnd)
        return {};
    // No further than a row shows: the patterns over a line of megabytes took seconds.
    return m_tokens.tokens(m_lineBase[std::size_t(hunk)] + position, CodeTextLayout::shownCode(l.content), m_language);
}

qsizetype HunkRowModel::byteSize() const
{
    return qsizetype(m_rows.capacity() * sizeof(Row) + (m_headerRows.capacity() + m_lineBase.capacity()) * sizeof(qint32))
        + m_tokens.byteSize() + m_heights.byteSize();
}
