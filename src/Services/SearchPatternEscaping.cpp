/*
 * Copies the query one UTF-16 unit at a time, adding the backslash first: "a.b*" becomes "a\.b\*".
 */
#include "Services/SearchPatternEscaping.h"

QString escapeSearchPattern(const QString &text)
{
    QString out;
    // Worst case: every character gains a backslash.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'.':
        case u'[':
        case u']':
        case u'*':
        case u'^':
        case u'$':
            out.append(u'\\');
            break;
        default:
            break;
        }
        out.append(c);
    }
    return out;
}
