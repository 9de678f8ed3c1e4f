#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

// Whether bytes are text in the strict sense the merge editor needs: no NUL byte (git's own test
// for binary content) and UTF-8 without a fault, a byte-order mark allowed. The bytes may come
// piece by piece, cut anywhere: the verdict is the same as for the whole, and nothing of them is
// kept but the few bytes of a character cut in two.
class Utf8TextCheck
{
public:
    // The whole at once.
    static bool isText(QByteArrayView bytes);

    void add(QByteArrayView piece);
    // Call once, after the last piece: a character left unfinished is a fault.
    void finish();

    bool hasNul() const { return m_nul; }
    // A fault of UTF-8 has been met (an unfinished last character only once finished). Not
    // looked for once a NUL byte is found: that decides alone.
    bool hasUtf8Fault() const { return m_fault; }
    bool isText() const { return !m_nul && !m_fault; }

private:
    void decode(QByteArrayView bytes);

    bool m_nul = false;
    bool m_fault = false;
    // The start of a character the last piece cut.
    QByteArray m_carry;
};
