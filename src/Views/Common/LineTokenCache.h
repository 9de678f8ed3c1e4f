#pragma once

#include "Models/SourceLanguage.h"
#include "Models/SyntaxTokenType.h"

#include <QtCore/QString>

#include <span>
#include <vector>

// The syntax tokens of the lines of a text, each line tokenized alone the first time it is asked
// for and kept. Tokens hold types and ranges, never colours, so a theme change needs no new
// tokenizing. Compact: a long file whose every line was shown keeps about a pointer's worth per
// token.
class LineTokenCache
{
public:
    struct Token
    {
        quint32 start = 0;
        // A longer token is kept as several pieces.
        quint16 length = 0;
        quint8 typeIndex = quint8(SyntaxTokenType::plain);

        SyntaxTokenType type() const { return SyntaxTokenType(typeIndex); }

        friend bool operator==(const Token &, const Token &) = default;
    };

    // Forgets every line's tokens; lines are 0 ..< lineCount.
    void reset(qsizetype lineCount);
    qsizetype lineCount() const { return qsizetype(m_entries.size()); }

    // The line's tokens sorted by start, tokenizing `text` when the line has none yet. The same
    // line must always come with the same text. Unknown text has none and is never tokenized.
    std::span<const Token> tokens(qsizetype line, const QString &text, SourceLanguage language);
    bool isTokenized(qsizetype line) const;

    // How many lines went through the tokenizer since the last reset.
    qsizetype tokenizedLineCount() const { return m_tokenizedLines; }
    // Memory held, in bytes.
    qsizetype byteSize() const;

private:
    static constexpr quint32 notTokenized = 0xffffffffu;
    struct Entry
    {
        quint32 offset = 0;
        quint32 count = notTokenized;
    };

    std::vector<Entry> m_entries;
    std::vector<Token> m_pool;
    qsizetype m_tokenizedLines = 0;
};
