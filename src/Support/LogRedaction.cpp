#include "Support/LogRedaction.h"

#include "Support/LocalizedError.h"

#include <QtCore/QDir>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isTerminator(QStringView character)
{
    if (character.size() != 1)
        return false;
    switch (character.front().unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'"':
    case u'\'':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'<':
    case u'>':
    case u',':
    case u';':
        return true;
    default:
        return false;
    }
}

void flush(QString &out, QString &token)
{
    if (token.startsWith(u'/') && token.indexOf(u'/', 1) >= 0)
        out.append(u"<path>"_s);
    else
        out.append(token);
    token.clear();
}

} // namespace

// "scheme://user:secret@host/..." -> "scheme://host/...". The authority runs to the first "/",
// "?", "#" or white space: the quotes, brackets and punctuation that end a redacted path are all
// legal in user-info ("o'neil:s3cret@host"). One pass, copying what is kept.
QString removeUserInfo(const QString &text)
{
    const auto endsAuthority = [](QChar c) {
        return c == u'/' || c == u'?' || c == u'#' || c.isSpace();
    };
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype scheme = text.indexOf(u"://"_s, from);
        if (scheme < 0)
            break;
        const qsizetype authority = scheme + 3;
        qsizetype end = authority;
        qsizetype at = -1;
        while (end < text.size() && !endsAuthority(text.at(end))) {
            if (text.at(end) == u'@')
                at = end;
            ++end;
        }
        if (at >= 0) {
            out.append(QStringView(text).sliced(copied, authority - copied));
            copied = at + 1;
        }
        // On past the authority, whose last "@" has been found (rescanning it would make the pass
        // quadratic); from its last character, which may begin the "://" of another URL.
        from = std::max(authority, end - 1);
    }
    out.append(QStringView(text).sliced(copied));
    return out;
}

namespace {

// Replaces the home directory where it is a whole path prefix: followed by "/", a terminator or
// the end. "/home/jo" must not turn "/home/joe/x" into "~e/x".
QString replaceHome(const QString &text, const QString &home)
{
    if (home.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype found = text.indexOf(home, from);
        if (found < 0)
            break;
        const qsizetype after = found + home.size();
        const bool whole = after == text.size() || text.at(after) == u'/'
                           || isTerminator(QStringView(text).mid(after, 1));
        out.append(QStringView(text).mid(from, found - from));
        out.append(whole ? u"~"_s : home);
        from = after;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

} // namespace

QString redactPaths(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QString token;
    // User-perceived characters: CR LF is one character and is not a terminator.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = text.size();
        const QStringView character = QStringView(text).mid(start, end - start);
        if (isTerminator(character)) {
            flush(out, token);
            out.append(character);
        } else {
            token.append(character);
        }
        start = end;
    }
    flush(out, token);
    return out;
}

QString logSafeDescription(const QString &description, const QString &homeDirectory)
{
    QString text = description;
    text.remove(u"file://"_s);
    text = removeUserInfo(text);
    text = replaceHome(text, homeDirectory);
    return redactPaths(text);
}

QString logSafeDescription(const QString &description)
{
    return logSafeDescription(description, QDir::homePath());
}

QString logSafeDescription(const std::exception &error)
{
    if (const auto *localized = dynamic_cast<const LocalizedError *>(&error))
        return logSafeDescription(localized->logDescription());
    return logSafeDescription(QString::fromUtf8(error.what()));
}
