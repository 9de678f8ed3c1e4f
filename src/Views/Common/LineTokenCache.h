#pragma once

#include "Models/SourceLanguage.h"
#include "Models/SyntaxTokenType.h"

#include <QtCore/QString>

#include <functional>
#include <span>
#include <vector>

// The syntax tokens of the lines of a text, each line tokenized the first time it is asked for and
// kept. Given the text of every line, a line starts in what the lines above leave open (a block
// comment, a multi-line string), read once up to the deepest line asked for; without it each line
// stands alone. Tokens hold types and ranges, never colours, so a theme change needs no new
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

    // The text of a line of the whole text.
    using LineText = std::function<QString(qsizetype line)>;

    // Forgets every line's tokens; lines are 0 ..< lineCount.
    void reset(qsizetype lineCount, LineText lineText = {});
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

    // What the lines above leave open, known for lines 0 ..< m_states.size().
    quint8 startState(qsizetype line, SourceLanguage language);

    std::vector<Entry> m_entries;
    LineText m_lineText;
    std::vector<quint8> m_states;
    std::vector<Token> m_pool;
    qsizetype m_tokenizedLines = 0;
};
