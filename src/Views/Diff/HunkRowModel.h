#pragma once

#include "Models/DiffResult.h"
#include "Models/SourceLanguage.h"
#include "Views/Common/LineTokenCache.h"
#include "Views/Common/RowHeightCache.h"

#include <QtCore/QAbstractListModel>

#include <span>
#include <vector>

// How a file's hunks are shown: one row per diff line, or old and new side by side.
enum class HunkLayout { unified, split };

// The rows of one file's diff: for each hunk, in order, its header row and then its line rows
// (unified) or its side-by-side rows. A row only points into the file's hunks and lines, so a
// file of many thousand lines costs a few bytes per row beyond the parsed diff. Tokens and row
// heights are kept here as rows are painted and measured.
class HunkRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind : quint8 { header, line };

    struct Row
    {
        qint32 hunk = 0;
        // Positions in the hunk's lines, -1 for an empty side. A unified row and a context row
        // name the same line on both sides; a header has neither.
        qint32 left = -1;
        qint32 right = -1;
        RowKind kind = RowKind::header;
    };

    explicit HunkRowModel(QObject *parent = nullptr);

    // A new file: the rows are rebuilt and every token and height is forgotten.
    void setFile(FileDiff file, SourceLanguage language);
    // The same file in the other layout: new rows, the tokens are kept.
    void setLayout(HunkLayout layout);

    const FileDiff &file() const { return m_file; }
    // The largest old or new line number of any line, 0 for none: the number columns fit it.
    qint64 largestLineNumber() const { return m_largestLineNumber; }
    SourceLanguage language() const { return m_language; }
    HunkLayout layout() const { return m_layout; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const Row &row(int row) const { return m_rows[std::size_t(row)]; }
    int headerRow(int hunk) const;
    int lastRow(int hunk) const;
    const DiffHunk &hunk(int hunk) const { return m_file.hunks[hunk]; }
    const DiffLine &line(int hunk, int position) const { return m_file.hunks[hunk].lines[position]; }

    // The text a row puts on the clipboard: a unified line's content, a side-by-side row's new
    // side (its old side when the new one is empty); nothing for a header.
    QString copyText(int row) const;

    // The line's syntax tokens as far as a row shows it, tokenized the first time a row shows it.
    // The no-newline line is not code and has none.
    std::span<const LineTokenCache::Token> tokens(int hunk, int position) const;
    // How many lines were tokenized since the file was set.
    qsizetype tokenizedLineCount() const { return m_tokens.tokenizedLineCount(); }

    // The delegate's measured heights, per row, for one width.
    RowHeightCache &heights() const { return m_heights; }

    // Rows, tokens and heights in bytes (the parsed diff not counted).
    qsizetype byteSize() const;

private:
    void rebuildRows();

    FileDiff m_file;
    SourceLanguage m_language = SourceLanguage::unknown;
    qint64 m_largestLineNumber = 0;
    HunkLayout m_layout = HunkLayout::unified;
    std::vector<Row> m_rows;
    // Row of each hunk's header, and one past the last row at the end.
    std::vector<qint32> m_headerRows;
    // Index of each hunk's first line among all lines of the file.
    std::vector<qint32> m_lineBase;
    mutable LineTokenCache m_tokens;
    mutable RowHeightCache m_heights;
};
