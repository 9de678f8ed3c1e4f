#include "Support/Utf8TextCheck.h"

#include <QtCore/QStringDecoder>

#include <cstring>

namespace {

bool isContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

} // namespace

bool Utf8TextCheck::isText(QByteArrayView bytes)
{
    Utf8TextCheck check;
    check.add(bytes);
    check.finish();
    return check.isText();
}

void Utf8TextCheck::add(QByteArrayView piece)
{
    if (m_nul || piece.isEmpty())
        return;
    if (std::memchr(piece.data(), 0, size_t(piece.size())) != nullptr) {
        m_nul = true;
        m_carry.clear();
        return;
    }
    // After a fault only a NUL byte can still change the verdict.
    if (m_fault)
        return;
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_carry.isEmpty()) {
        joined = m_carry + piece.toByteArray();
        bytes = joined;
    }
    // Cut before the lead byte of the last character when it may be unfinished: pieces cut
    // between characters decode alone exactly as the whole does. Four continuation bytes in a row
    // are a fault the decoder finds without help.
    qsizetype end = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const char byte = bytes[bytes.size() - back];
        if (isContinuation(byte))
            continue;
        if (uchar(byte) >= 0xC0)
            end = bytes.size() - back;
        break;
    }
    m_carry = bytes.sliced(end).toByteArray();
    decode(bytes.first(end));
}

void Utf8TextCheck::finish()
{
    if (!m_nul && !m_fault && !m_carry.isEmpty())
        decode(m_carry);
    m_carry.clear();
}

void Utf8TextCheck::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Stateless and strict: the default decoder drops a bad byte's tail without an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        m_fault = true;
}
