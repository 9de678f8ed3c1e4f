#include "Models/CloneFolderName.h"

#include "Models/TextTrimming.h"

#include <QtCore/QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<QString> cloneFolderName(const QString &urlText)
{
    const QString text = trimSpacesAndTabs(urlText);
    if (text.isEmpty())
        return std::nullopt;

    QString path;
    if (text.contains(u"://"_s)) {
        path = QUrl(text, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    } else {
        // "user@host:path" names its path after the first colon, unless a slash comes first
        // (then the colon belongs to a folder name).
        const qsizetype colon = text.indexOf(u':');
        const qsizetype slash = text.indexOf(u'/');
        path = colon >= 0 && (slash < 0 || colon < slash) ? text.mid(colon + 1) : text;
    }
    while (path.endsWith(u'/'))
        path.chop(1);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.endsWith(u".git"_s))
        name.chop(4);
    // "." and ".." name folders that exist already (the parent itself), and a control character
    // makes a name nobody can see or type.
    const bool hasControl = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (name.isEmpty() || name == u"."_s || name == u".."_s || hasControl)
        return std::nullopt;
    return name;
}
