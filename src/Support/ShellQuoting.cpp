#include "Support/ShellQuoting.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isPlainShellCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    return QStringView(u"_@%+=:,./-").contains(c);
}

} // namespace

QString shellQuoted(const QString &text)
{
    // An empty word must still be a word.
    if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isPlainShellCharacter))
        return text;
    QString escaped = text;
    escaped.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + escaped + u'\'';
}
