/*
 * Serves the lines of one side of a conflict, or of the composed result, as a flat list. A row
 * stores no text, only its hunk, its position there and which side it comes from; text and data
 * look the rest up in the view model. Rows are therefore valid only for the hunks and decisions
 * they were built from, and rebuild has to run when those change. The two sides merely repaint
 * after a decision, while the output is composed again.
 */
#include "Views/Conflict/MergeLineListModel.h"

#include "ViewModels/ConflictParser.h"
#include "ViewModels/ConflictResolutionViewModel.h"

using namespace Qt::StringLiterals;

MergeLineListModel::MergeLineListModel(Side side, ConflictResolutionViewModel *model, QObject *parent)
    : QAbstractListModel(parent), m_side(side), m_model(model), m_language(sourceLanguage(model->conflict().path))
{
    connect(model, &ConflictResolutionViewModel::hunksChanged, this, &MergeLineListModel::rebuild);
    connect(model, &ConflictResolutionViewModel::decisionsChanged, this, &MergeLineListModel::decisionsChanged);
    // Choosing deletion empties the result only; whether a side deleted the file is part of the
    // conflict itself.
    if (side == Side::output)
        connect(model, &ConflictResolutionViewModel::deletionChosenChanged, this, &MergeLineListModel::rebuild);
    rebuild();
}

void MergeLineListModel::rebuild()
{
    beginResetModel();
    // Released, not just emptied: the rows of a large file are megabytes.
    std::vector<Row>().swap(m_rows);
    m_emptyOutput = false;
    m_composedWith.clear();
    // A side that deleted the file has no lines, and neither has a result that deletes it.
    const bool deleted = m_model
        && (m_side == Side::output ? m_model->isDeleteModify() && m_model->deletionChosen()
                                   : (m_side == Side::ours ? m_model->conflict().oursIsDeleted()
                                                           : m_model->conflict().theirsIsDeleted()));
    if (deleted) {
        // No rows at all.
    } else if (m_model && m_side == Side::output) {
        // Composed twice: the first pass only counts, so that the second fills storage reserved at
        // the right size.
        qsizetype lines = 0;
        ConflictParser::forEachComposedLine(m_model->hunks(), m_model->decisions(),
                                            [&lines](const ConflictParser::ComposedLine &) { ++lines; });
        m_rows.reserve(std::size_t(lines));
        ConflictParser::forEachComposedLine(
            m_model->hunks(), m_model->decisions(), [this](const ConflictParser::ComposedLine &line) {
                m_rows.push_back(Row{qint32(line.hunk), qint32(line.position), line.theirs});
            });
        // Every line feed ends a line, so "" is one empty row.
        m_emptyOutput = m_rows.empty();
        // Remembered so that decisionsChanged can tell whether these rows are already up to date.
        m_composedWith = m_model->decisions();
    } else if (m_model) {
        const bool theirs = m_side == Side::theirs;
        const QList<ConflictHunk> &hunks = m_model->hunks();
        // A clean hunk counts in full on both sides, a conflict only with the lines of this one.
        const auto countOf = [this](const ConflictHunk &hunk) {
            if (const auto *clean = hunk.kind.clean())
                return clean->lines.size();
            return m_side == Side::ours ? hunk.kind.conflict()->ours.size() : hunk.kind.conflict()->theirs.size();
        };
        qsizetype lines = 0;
        for (const ConflictHunk &hunk : hunks)
            lines += countOf(hunk);
        m_rows.reserve(std::size_t(lines));
        // A clean hunk of two lines followed by a conflict with one line here gives the rows (0,
        // 0), (0, 1), (1, 0).
        for (qsizetype h = 0; h < hunks.size(); ++h) {
            const qsizetype count = countOf(hunks[h]);
            for (qsizetype p = 0; p < count; ++p)
                m_rows.push_back(Row{qint32(h), qint32(p), theirs});
        }
    }
    // Done before the reset ends, so that no view gets tokens of the old lines. rowCount also
    // counts the single row of an empty output.
    m_tokens.reset(rowCount());
    endResetModel();
}

void MergeLineListModel::decisionsChanged()
{
    if (m_side == Side::output) {
        // A load sets the hunks and then the decisions it composed them with: one rebuild serves.
        // Unchanged lists share their data, so the comparison is quick.
        if (m_model && m_model->decisions() != m_composedWith)
            rebuild();
        return;
    }
    // Which lines a side has does not depend on the decisions, only their flags do. An empty list
    // has no first or last index to report.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {IsOnRole});
}

int MergeLineListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    if (parent.isValid())
        return 0;
    return m_emptyOutput ? 1 : int(m_rows.size());
}

QString MergeLineListModel::text(int row) const
{
    // Checked against m_rows and not rowCount, because the one row of an empty output has no entry
    // there and reads as empty text.
    if (row < 0 || row >= int(m_rows.size()) || !m_model)
        return {};
    const Row &r = m_rows[std::size_t(row)];
    const ConflictHunk &hunk = m_model->hunks()[r.hunk];
    if (const auto *clean = hunk.kind.clean())
        return clean->lines[r.position];
    const auto *conflict = hunk.kind.conflict();
    // The side is kept per row, since the output mixes lines of both.
    return (r.theirs ? conflict->theirs : conflict->ours)[r.position];
}

// None for a clean line, which offers no choice, and false for a conflict with no decision yet.
std::optional<bool> MergeLineListModel::isOn(const Row &row) const
{
    const ConflictHunk &hunk = m_model->hunks()[row.hunk];
    if (!hunk.isConflict())
        return std::nullopt;
    const auto decision = m_model->decisions().find(hunk.id);
    if (decision == m_model->decisions().end())
        return false;
    const QList<bool> &flags = m_side == Side::ours ? decision->second.oursIncluded : decision->second.theirsIncluded;
    // A flag list shorter than the side counts as off beyond its end: with 2 flags, position 2 is
    // false.
    return row.position < flags.size() && flags[row.position];
}

QVariant MergeLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !m_model)
        return {};
    const int row = index.row();
    // Answered before m_rows is indexed, as the row of an empty output has no entry. IsOnRole gets
    // an invalid value here, so output lines have no checkbox.
    if (m_side == Side::output) {
        switch (role) {
        case Qt::DisplayRole:
            return text(row);
        case HunkIDRole:
            // The output is numbered straight through as if it were one hunk: a fixed id, with the
            // row as position.
            return 0;
        case PositionRole:
            return row;
        case LineNumberRole:
            return qint64(row) + 1;
        case IsFocusedRole:
            return false;
        case IdentifierRole:
            return QString(u"merge-editor.output.line.0."_s + QString::number(row));
        default:
            return {};
        }
    }
    const Row &r = m_rows[std::size_t(row)];
    const qint64 hunkID = m_model->hunks()[r.hunk].id;
    switch (role) {
    case Qt::DisplayRole:
        return text(row);
    case HunkIDRole:
        return hunkID;
    case PositionRole:
        return r.position;
    case LineNumberRole:
        // Counted within the hunk: each conflict's lines start again at 1.
        return qint64(r.position) + 1;
    case IsOnRole: {
        const std::optional<bool> on = isOn(r);
        // An invalid variant stands for "no flag"; the delegate tests for exactly that.
        return on ? QVariant(*on) : QVariant();
    }
    case IsFocusedRole:
        return m_model->hunks()[r.hunk].isConflict() && m_focusedHunk == hunkID;
    case IdentifierRole:
        return QString(u"merge-editor."_s + (m_side == Side::ours ? u"ours"_s : u"theirs"_s) + u".line."_s
                       + QString::number(hunkID) + u'.' + QString::number(r.position));
    default:
        return {};
    }
}

void MergeLineListModel::setFocusedHunk(std::optional<qint64> hunkID)
{
    if (m_focusedHunk == hunkID)
        return;
    m_focusedHunk = hunkID;
    // The whole list is reported, which covers both the hunk losing the focus and the one gaining
    // it.
    if (m_side != Side::output && !m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {IsFocusedRole});
}

// Searches from the top and also gives -1 for a hunk with no lines on this side, such as a
// conflict whose ours part is empty.
int MergeLineListModel::firstRowOfHunk(qint64 hunkID) const
{
    if (m_side == Side::output || !m_model)
        return -1;
    const QList<ConflictHunk> &hunks = m_model->hunks();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (hunks[m_rows[i].hunk].id == hunkID)
            return int(i);
    }
    return -1;
}

std::span<const LineTokenCache::Token> MergeLineListModel::tokens(int row)
{
    return m_tokens.tokens(row, text(row), m_language);
}
