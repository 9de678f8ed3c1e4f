/*
 * Splits a byte stream into answers with a three-step state machine and calls the handler from
 * inside add. The step, the unfinished header and the count of content bytes left outlive each
 * call, so a piece may end anywhere. A found object goes from header through content to contentEnd
 * and back; one not found stays at header. Once malformed, the reader stays so.
 */
#include "Parsing/CatFileBatchReader.h"

#include "Parsing/TokenReaders.h"

#include <QtCore/QList>

#include <algorithm>
#include <utility>

namespace {

// No header git writes comes near this; a longer line is not one.
constexpr qsizetype headerLimit = 4096;

} // namespace

CatFileBatchReader::CatFileBatchReader(Handler handler) : m_handler(std::move(handler)) {}

bool CatFileBatchReader::add(QByteArrayView piece)
{
    while (!m_malformed && !piece.isEmpty()) {
        switch (m_step) {
        case Step::header: {
            const qsizetype lineEnd = piece.indexOf('\n');
            const QByteArrayView taken = lineEnd < 0 ? piece : piece.first(lineEnd);
            // Tested before appending, so a stream without line feeds cannot make the buffer grow
            // past the limit.
            if (m_header.size() + taken.size() > headerLimit) {
                m_malformed = true;
                break;
            }
            m_header += taken;
            if (lineEnd < 0)
                return true;
            piece = piece.sliced(lineEnd + 1);
            // Empties the buffer for the next header; isComplete relies on that.
            const QByteArray line = std::exchange(m_header, QByteArray());
            if (!readHeader(line))
                m_malformed = true;
            break;
        }
        case Step::content: {
            // With 10 bytes left and a piece of 4, takes 4 and leaves 6; with 3 left, the piece's
            // fourth byte remains for the next step.
            const qsizetype taken = qsizetype(std::min<qint64>(m_left, piece.size()));
            if (m_handler.content)
                m_handler.content(piece.first(taken));
            m_left -= taken;
            piece = piece.sliced(taken);
            if (m_left == 0)
                m_step = Step::contentEnd;
            break;
        }
        case Step::contentEnd:
            if (piece.front() != '\n') {
                m_malformed = true;
                break;
            }
            piece = piece.sliced(1);
            m_step = Step::header;
            ++m_answers;
            if (m_handler.end)
                m_handler.end();
            break;
        }
    }
    return !m_malformed;
}

// Also true before any input; answers() tells the two cases apart.
bool CatFileBatchReader::isComplete() const
{
    return !m_malformed && m_step == Step::header && m_header.isEmpty();
}

bool CatFileBatchReader::readHeader(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    for (qsizetype start = 0;;) {
        const qsizetype space = line.indexOf(' ', start);
        fields.append(space < 0 ? line.sliced(start) : line.sliced(start, space - start));
        if (space < 0)
            break;
        start = space + 1;
    }
    if (fields.size() == 2 && !fields[0].isEmpty() && !fields[1].isEmpty()) {
        ++m_answers;
        if (m_handler.notFound)
            m_handler.notFound();
        return true;
    }
    if (fields.size() != 3 || fields[0].isEmpty() || fields[1].isEmpty())
        return false;
    const std::optional<qint64> size = TokenReaders::decimal(fields[2]);
    if (!size || *size < 0)
        return false;
    if (m_handler.begin)
        m_handler.begin(fields[1], *size);
    m_left = *size;
    // An empty object skips the content step, so its handler gets begin and end but no content
    // call.
    m_step = m_left == 0 ? Step::contentEnd : Step::content;
    return true;
}
