#pragma once

#include "Models/SourceLanguage.h"
#include "Views/Common/LineTokenCache.h"
#include "Views/Common/RowHeightCache.h"

#include <QtCore/QAbstractListModel>

#include <optional>
#include <span>
#include <vector>

// The lines of a whole file as rows. The text is kept once, with the start of every line; a row
// is a line found through that table, so a long file costs a few bytes per line beyond its text.
// Tokens and row heights are kept here as rows are painted and measured.
class FileTextModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // A text split at every "\n", empty pieces kept: "a\nb\n" is "a", "b", ""; "" is one empty
    // line. Built on a worker.
    struct Lines
    {
        QString text;
        std::vector<qsizetype> starts;

        static Lines index(QString text);
    };

    explicit FileTextModel(QObject *parent = nullptr);

    // Every token and height is forgotten. With a cut length, rows show no more of a line than that.
    void setLines(Lines lines, SourceLanguage language, std::optional<qsizetype> cutLength = std::nullopt);

    const QString &text() const { return m_lines.text; }
    SourceLanguage language() const { return m_language; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The line without its "\n", sharing the model's text: valid until the next setLines.
    QString lineView(int row) const;
    // As much of it as its row shows: all of it, or its start up to the cut length.
    QString shownLine(int row) const;

    // The shown line's syntax tokens, tokenized the first time a row shows it.
    std::span<const LineTokenCache::Token> tokens(int row) const;
    qsizetype tokenizedLineCount() const { return m_tokens.tokenizedLineCount(); }

    RowHeightCache &heights() const { return m_heights; }

    // The text, the line table, tokens and heights, in bytes.
    qsizetype byteSize() const;

private:
    Lines m_lines;
    SourceLanguage m_language = SourceLanguage::unknown;
    std::optional<qsizetype> m_cutLength;
    mutable LineTokenCache m_tokens;
    mutable RowHeightCache m_heights;
};
