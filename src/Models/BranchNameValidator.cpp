#include "Models/BranchNameValidator.h"

#include "Support/TextScanning.h"

using namespace Qt::StringLiterals;

namespace BranchNameValidator {

namespace {

QString kindName(ValidationError::Kind kind)
{
    using Kind = ValidationError::Kind;
    switch (kind) {
    case Kind::containsInvalidCharacter: return u"containsInvalidCharacter"_s;
    case Kind::empty: return u"empty"_s;
    case Kind::tooLong: return u"tooLong"_s;
    case Kind::startsWithDash: return u"startsWithDash"_s;
    case Kind::startsWithDot: return u"startsWithDot"_s;
    case Kind::startsWithSlash: return u"startsWithSlash"_s;
    case Kind::endsWithDot: return u"endsWithDot"_s;
    case Kind::endsWithSlash: return u"endsWithSlash"_s;
    case Kind::endsWithLockExtension: return u"endsWithLockExtension"_s;
    case Kind::componentEndsWithLockExtension: return u"componentEndsWithLockExtension"_s;
    case Kind::containsConsecutiveDots: return u"containsConsecutiveDots"_s;
    case Kind::containsConsecutiveSlashes: return u"containsConsecutiveSlashes"_s;
    case Kind::containsSpace: return u"containsSpace"_s;
    case Kind::containsAtBrace: return u"containsAtBrace"_s;
    case Kind::isSingleAt: return u"isSingleAt"_s;
    case Kind::componentStartsWithDot: return u"componentStartsWithDot"_s;
    case Kind::isHead: return u"isHead"_s;
    }
    return QString();
}

// The character as it would be written inside a double-quoted literal: control characters and
// the backslash as escapes, so a tab or an escape code is readable in a message.
QString quotedLiteral(const QString &text)
{
    QString out = u"\""_s;
    for (const char32_t scalar : text.toUcs4()) {
        switch (scalar) {
        case U'\\': out += u"\\\\"_s; continue;
        case U'"': out += u"\\\""_s; continue;
        case U'\t': out += u"\\t"_s; continue;
        case U'\n': out += u"\\n"_s; continue;
        case U'\r': out += u"\\r"_s; continue;
        case U'\0': out += u"\\0"_s; continue;
        default: break;
        }
        if (scalar < 0x20 || scalar == 0x7F)
            out += u"\\u{%1}"_s.arg(QString::number(uint(scalar), 16).toUpper().rightJustified(2, u'0'));
        else
            out += QString::fromUcs4(&scalar, 1);
    }
    return out + u"\""_s;
}

bool isControl(char32_t scalar)
{
    return scalar < 0x20 || scalar == 0x7F;
}

// Whether any code point of the user-perceived character is one git refuses.
bool isOffending(QStringView character)
{
    for (const char32_t scalar : character.toUcs4()) {
        if (isControl(scalar) || (scalar < 0x80 && invalidCharacters().contains(QString(QChar(scalar)))))
            return true;
    }
    return false;
}

bool holdsSpace(QStringView character)
{
    return character.contains(u' ');
}

// A component other than the last one that ends in ".lock" ("a.lock/b"): git keeps its lock
// files beside refs, so no folder of refs may be named like one either.
bool innerComponentEndsWithLock(QStringView name)
{
    const QList<QStringView> components = name.split(u'/');
    for (qsizetype i = 0; i + 1 < components.size(); ++i)
        if (components.at(i).endsWith(u".lock"))
            return true;
    return false;
}

bool anyComponentStartsWithDot(QStringView name)
{
    for (const QStringView component : name.split(u'/'))
        if (component.startsWith(u'.'))
            return true;
    return false;
}

} // namespace

QString ValidationError::toString() const
{
    if (kind == Kind::containsInvalidCharacter)
        return kindName(kind) + u"("_s + quotedLiteral(character) + u")"_s;
    return kindName(kind);
}

const QSet<QString> &invalidCharacters()
{
    // A function-local static is initialised once, also when first reached from two threads.
    static const QSet<QString> characters{u" "_s, u"~"_s, u"^"_s, u":"_s,
                                          u"?"_s, u"*"_s, u"["_s, u"\\"_s};
    return characters;
}

QList<ValidationError> validate(QStringView name)
{
    using Kind = ValidationError::Kind;
    if (name.isEmpty())
        return {{Kind::empty, {}}};

    QList<ValidationError> errors;
    const auto add = [&errors](Kind kind) { errors.append({kind, {}}); };
    if (graphemeCount(name) > maximumLength)
        add(Kind::tooLong);
    if (name.startsWith(u'-'))
        add(Kind::startsWithDash);
    if (name.startsWith(u'.'))
        add(Kind::startsWithDot);
    if (name.startsWith(u'/'))
        add(Kind::startsWithSlash);
    if (name.endsWith(u'.'))
        add(Kind::endsWithDot);
    if (name.endsWith(u'/'))
        add(Kind::endsWithSlash);
    if (name.endsWith(u".lock"))
        add(Kind::endsWithLockExtension);
    if (innerComponentEndsWithLock(name))
        add(Kind::componentEndsWithLockExtension);
    if (name.contains(u".."))
        add(Kind::containsConsecutiveDots);
    if (name.contains(u"//"))
        add(Kind::containsConsecutiveSlashes);
    if (name.contains(u"@{"))
        add(Kind::containsAtBrace);
    if (name == u"@")
        add(Kind::isSingleAt);
    // Only the first offending character is reported.
    for (const QStringView character : graphemes(name, name.size())) {
        if (!isOffending(character))
            continue;
        if (holdsSpace(character))
            add(Kind::containsSpace);
        else
            errors.append(ValidationError::invalidCharacter(character.toString()));
        break;
    }
    if (anyComponentStartsWithDot(name))
        add(Kind::componentStartsWithDot);
    // git reads the name "HEAD" as the current commit, never as a branch.
    if (name == u"HEAD")
        add(Kind::isHead);
    return errors;
}

} // namespace BranchNameValidator
