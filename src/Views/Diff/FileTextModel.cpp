/*
 * Holds a file as one string plus the offset at which each line starts, and serves rows as slices
 * of it. Two caches, for tokens and for heights, are reset together with the text because both are
 * kept by row.
 */
#include "Views/Diff/FileTextModel.h"

#include "Views/Common/CodeRowsView.h"

FileTextModel::Lines FileTextModel::Lines::index(QString text)
{
    Lines lines;
    // A first guess of one line per 32 characters, to save regrowing; the surplus is given back
    // below.
    lines.starts.reserve(std::size_t(text.size() / 32 + 1));
    lines.starts.push_back(0);
    // Qt's own search runs over a file of hundreds of megabytes in a moment; a loop of our own
    // over every character did not.
    const QStringView view(text);
    // A line begins after each newline, so "a\nb\n" gives 0, 2 and 4: three lines, the last one
    // empty.
    for (qsizetype at = view.indexOf(u'\n'); at >= 0; at = view.indexOf(u'\n', at + 1))
        lines.starts.push_back(at + 1);
    lines.starts.shrink_to_fit();
    lines.text = std::move(text);
    return lines;
}

FileTextModel::FileTextModel(QObject *parent) : QAbstractListModel(parent) {}

void FileTextModel::setLines(Lines lines, SourceLanguage language, std::optional<qsizetype> cutLength)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_cutLength = cutLength;
    // Empty lines, as the view passes while loading, become a single empty row, the same as
    // indexing an empty text.
    if (m_lines.starts.empty())
        m_lines.starts.push_back(0);
    m_language = language;
    // A line starts in the comment or string the lines above leave open.
    m_tokens.reset(qsizetype(m_lines.starts.size()), [this](qsizetype line) { return lineView(int(line)); });
    m_heights.reset(qsizetype(m_lines.starts.size()));
    endResetModel();
}

int FileTextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.starts.size());
}

QString FileTextModel::lineView(int row) const
{
    const std::size_t line = std::size_t(row);
    const qsizetype start = m_lines.starts[line];
    // Stops before the newline: "ab\ncd" has starts 0 and 3, so the first line is 0 to 2, and the
    // last runs to the text's end at 5.
    const qsizetype end = line + 1 < m_lines.starts.size() ? m_lines.starts[line + 1] - 1 : m_lines.text.size();
    // Points into the model's text without copying, so the result must not be kept past the next
    // setLines().
    return QString::fromRawData(m_lines.text.constData() + start, end - start);
}

QString FileTextModel::shownLine(int row) const
{
    const QString line = lineView(row);
    if (!m_cutLength || line.size() <= *m_cutLength)
        return line;
    return QString::fromRawData(line.constData(), *m_cutLength);
}

QVariant FileTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    // Uses the full line, so copied text is whole even where shownLine() cuts it.
    case Qt::DisplayRole:
    case CodeRowsView::CopyTextRole: {
        // A copy: the value may outlive the text it came from.
        const QString line = lineView(index.row());
        return QString(line.constData(), line.size());
    }
    default:
        return {};
    }
}

std::span<const LineTokenCache::Token> FileTextModel::tokens(int row) const
{
    // Given the cut line, the same text the delegate draws, whereas the callback set in setLines()
    // supplies whole lines.
    return m_tokens.tokens(row, shownLine(row), m_language);
}

qsizetype FileTextModel::byteSize() const
{
    return m_lines.text.capacity() * qsizetype(sizeof(QChar))
           + qsizetype(m_lines.starts.capacity() * sizeof(qsizetype)) + m_tokens.byteSize() + m_heights.byteSize();
}
