/*
 * Makes a path fit for one line by first looking for characters that need escaping and, only if
 * there is one, rebuilding the path character by character.
 */
#include "Models/ShownPath.h"

#include <algorithm>

namespace {

// Characters a text layout breaks a line at, or draws as nothing.
bool needsEscape(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

// Zero means there is no letter, which sends the caller on to the octal form.
char namedEscape(char16_t u)
{
    switch (u) {
    case u'\a': return 'a';
    case u'\b': return 'b';
    case u'\t': return 't';
    case u'\n': return 'n';
    case u'\v': return 'v';
    case u'\f': return 'f';
    case u'\r': return 'r';
    default: return 0;
    }
}

void appendOctal(QString &out, unsigned char byte)
{
    out.append(u'\\');
    out.append(QChar(u'0' + ((byte >> 6) & 7)));
    out.append(QChar(u'0' + ((byte >> 3) & 7)));
    out.append(QChar(u'0' + (byte & 7)));
}

} // namespace

QString shownPath(QStringView path)
{
    if (std::none_of(path.begin(), path.end(), needsEscape))
        return path.toString();
    QString out;
    out.reserve(path.size() + 16);
    for (const QChar c : path) {
        if (c == u'\\') {
            out.append(u"\\\\");
        } else if (!needsEscape(c)) {
            out.append(c);
        } else if (const char letter = namedEscape(c.unicode())) {
            out.append(u'\\');
            out.append(QLatin1Char(letter));
        } else {
            // No escaped character is a surrogate, so each converts to UTF-8 by itself: U+001B
            // becomes \033, and U+0085, bytes C2 85, becomes \302\205.
            for (const char byte : QString(c).toUtf8())
                appendOctal(out, static_cast<unsigned char>(byte));
        }
    }
    return out;
}
