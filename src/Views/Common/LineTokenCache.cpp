#include "Views/Common/LineTokenCache.h"

#include "Services/SyntaxHighlighter.h"

#include <algorithm>

void LineTokenCache::reset(qsizetype lineCount)
{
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
        entry.count = 0;
        if (language != SourceLanguage::unknown && !text.isEmpty()) {
            ++m_tokenizedLines;
            QList<SyntaxHighlighter::Token> found = SyntaxHighlighter::tokens(text, language);
            std::sort(found.begin(), found.end(),
                      [](const SyntaxHighlighter::Token &a, const SyntaxHighlighter::Token &b) {
                          return a.start < b.start;
                      });
            for (const SyntaxHighlighter::Token &token : found) {
                qsizetype start = token.start;
                qsizetype left = token.length;
                while (left > 0) {
                    const qsizetype piece = qMin<qsizetype>(left, 0xffff);
                    m_pool.push_back({quint32(start), quint16(piece), quint8(token.type)});
                    start += piece;
                    left -= piece;
                }
            }
            entry.count = quint32(m_pool.size() - entry.offset);
        }
    }
    return {m_pool.data() + entry.offset, entry.count};
}

qsizetype LineTokenCache::byteSize() const
{
    return qsizetype(m_entries.capacity() * sizeof(Entry) + m_pool.capacity() * sizeof(Token));
}
