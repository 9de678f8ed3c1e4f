#include "Parsing/PathUnquoting.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace GitOutputParser {

namespace {

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// The byte of a one-letter escape, or -1 for a letter git does not use.
int simpleEscape(QChar c)
{
    switch (c.unicode()) {
    case u'"': return '"';
    case u'\\': return '\\';
    case u'a': return '\a';
    case u'b': return '\b';
    case u't': return '\t';
    case u'n': return '\n';
    case u'v': return '\v';
    case u'f': return '\f';
    case u'r': return '\r';
    default: return -1;
    }
}

} // namespace

QString unquotePath(QStringView text)
{
    QByteArray undecodableBytes;
    return unquotePath(text, undecodableBytes);
}

QString unquotePath(QStringView text, QByteArray &undecodableBytes)
{
    undecodableBytes.clear();
    // Stateless: a sequence cut off at the end is an error too.
    const auto decoded = [&undecodableBytes](const QByteArray &bytes) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString name = decoder.decode(bytes);
        if (decoder.hasError())
            undecodableBytes = bytes;
        return name;
    };
    if (!text.startsWith(u'"'))
        return text.toString();

    // Escapes stand for bytes (one letter of a name may be several), so the name is rebuilt as
    // bytes and read as UTF-8 once at the end.
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 1;
    qsizetype i = 1;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(text.mid(runStart, end - runStart).toUtf8());
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"') {
            flushRun(i);
            return decoded(bytes);
        }
        if (c != u'\\' || i + 1 >= text.size()) {
            ++i;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (isOctalDigit(next) && i + 3 < text.size() && next <= u'3' && isOctalDigit(text.at(i + 2))
            && isOctalDigit(text.at(i + 3))) {
            flushRun(i);
            const int value = (next.unicode() - u'0') * 64 + (text.at(i + 2).unicode() - u'0') * 8
                + (text.at(i + 3).unicode() - u'0');
            bytes.append(static_cast<char>(value));
            i += 4;
            runStart = i;
            continue;
        }
        if (const int byte = simpleEscape(next); byte >= 0) {
            flushRun(i);
            bytes.append(static_cast<char>(byte));
            i += 2;
            runStart = i;
            continue;
        }
        // Not an escape git writes: the backslash and the letter stay as they are.
        i += 2;
    }
    flushRun(text.size());
    return decoded(bytes);
}

} // namespace GitOutputParser
