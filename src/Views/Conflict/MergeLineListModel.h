#pragma once

#include "Models/SourceLanguage.h"
#include "ViewModels/LineSelection.h"
#include "Views/Common/LineTokenCache.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

#include <optional>
#include <span>
#include <vector>

class ConflictResolutionViewModel;

// The rows of one merge editor list: our side, their side or the merged output. Rows are (hunk,
// position) pairs pointing into the editor model's hunks, never copies of the text: the output's
// are the lines the composed text would have, found again when the hunks or the decisions change.
// Syntax tokens are made only for rows that are painted, and kept.
class MergeLineListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Side { ours, theirs, output };
    enum Role {
        HunkIDRole = Qt::UserRole + 1,
        // Within the hunk's side (side lists) or the whole text (output), from 0.
        PositionRole,
        // From 1 within the hunk's side (side lists) or through the composed text (output).
        LineNumberRole,
        // A bool for a line of a conflict; nothing for a line without a checkbox.
        IsOnRole,
        IsFocusedRole,
        // Nothing for a row without one: never an empty text.
        IdentifierRole,
    };

    MergeLineListModel(Side side, ConflictResolutionViewModel *model, QObject *parent = nullptr);

    Side side() const { return m_side; }
    SourceLanguage language() const { return m_language; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The hunk whose rows are drawn focused; none for no hunk.
    void setFocusedHunk(std::optional<qint64> hunkID);
    // The first row of a hunk, or -1 when the hunk has no line on this side.
    int firstRowOfHunk(qint64 hunkID) const;
    // The line's text without copying the whole text.
    QString text(int row) const;
    std::span<const LineTokenCache::Token> tokens(int row);
    qsizetype tokenizedLineCount() const { return m_tokens.tokenizedLineCount(); }

private:
    struct Row
    {
        qint32 hunk = 0;
        qint32 position = 0;
        // The line is in the theirs section of a conflict (output rows; the theirs list's own).
        bool theirs = false;
    };

    void rebuild();
    void decisionsChanged();
    std::optional<bool> isOn(const Row &row) const;

    const Side m_side;
    QPointer<ConflictResolutionViewModel> m_model;
    SourceLanguage m_language = SourceLanguage::unknown;
    std::vector<Row> m_rows;
    // Output only: the composed text is empty, which is one empty line.
    bool m_emptyOutput = false;
    // Output only: the decisions the rows were found with.
    ConflictDecisions m_composedWith;
    std::optional<qint64> m_focusedHunk;
    LineTokenCache m_tokens;
};
