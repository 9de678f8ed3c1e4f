/*
 * Keeps one Entry per line that points into a shared token pool, filled when tokens is first
 * called for that line. With a line source, startState first carries the open state down from the
 * top. Entries and states are keyed by line alone, so a change of language or text needs a reset.
 */
#include "Views/Common/LineTokenCache.h"

#include "Services/SyntaxHighlighter.h"

#include <algorithm>

void LineTokenCache::reset(qsizetype lineCount, LineText lineText)
{
    m_lineText = std::move(lineText);
    m_states.clear();
    // Clearing keeps the capacity, which byteSize counts, so it is given back explicitly.
    m_states.shrink_to_fit();
    m_entries.assign(std::size_t(qMax<qsizetype>(0, lineCount)), Entry{});
    m_entries.shrink_to_fit();
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_tokenizedLines = 0;
}

bool LineTokenCache::isTokenized(qsizetype line) const
{
    return line >= 0 && line < lineCount() && m_entries[std::size_t(line)].count != notTokenized;
}

std::span<const LineTokenCache::Token> LineTokenCache::tokens(qsizetype line, const QString &text,
                                                              SourceLanguage language)
{
    if (line < 0 || line >= lineCount())
        return {};
    Entry &entry = m_entries[std::size_t(line)];
    if (entry.count == notTokenized) {
        entry.offset = quint32(m_pool.size());
        // Marks the line as done even if nothing is found, so blank lines and unknown languages
        // are not tried again.
        entry.count = 0;
        if (language != SourceLanguage::unknown && !text.isEmpty()) {
            ++m_tokenizedLines;
            QList<SyntaxHighlighter::Token> found =
                m_lineText ? SyntaxHighlighter::tokens(text, language, startState(line, language))
                           : SyntaxHighlighter::tokens(text, language);
            std::sort(found.begin(), found.end(),
                      [](const SyntaxHighlighter::Token &a, const SyntaxHighlighter::Token &b) {
                          return a.start < b.start;
                      });
            for (const SyntaxHighlighter::Token &token : found) {
                qsizetype start = token.start;
                qsizetype left = token.length;
                while (left > 0) {
                    // Token lengths are 16 bits: 70000 characters become pieces of 65535 and 4465,
                    // the second starting where the first ends.
                    const qsizetype piece = qMin<qsizetype>(left, 0xffff);
                    m_pool.push_back({quint32(start), quint16(piece), quint8(token.type)});
                    start += piece;
                    left -= piece;
                }
            }
            entry.count = quint32(m_pool.size() - entry.offset);
        }
    }
    // Points into m_pool, so the span holds only until another line is tokenized or the cache is
    // reset.
    return {m_pool.data() + entry.offset, entry.count};
}

quint8 LineTokenCache::startState(qsizetype line, SourceLanguage language)
{
    if (SyntaxHighlighter::spans(language).isEmpty())
        return 0;
    if (m_states.empty())
        m_states.push_back(0);
    while (qsizetype(m_states.size()) <= line) {
        const qsizetype above = qsizetype(m_states.size()) - 1;
        m_states.push_back(SyntaxHighlighter::endState(m_lineText(above), language, m_states.back()));
    }
    return m_states[std::size_t(line)];
}

qsizetype LineTokenCache::byteSize() const
{
    return qsizetype(m_entries.capacity() * sizeof(Entry) + m_pool.capacity() * sizeof(Token)
                     + m_states.capacity());
}
