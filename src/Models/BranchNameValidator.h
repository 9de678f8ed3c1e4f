#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringView>

// The naming rules a typed branch or tag name must pass before git is asked to create or rename
// the ref. They look at the text alone and report every rule it breaks, so each caller chooses how
// to show them. The text that replaces a typed space lives beside the preferences
// (Services/BranchSpaceReplacement.h).
namespace BranchNameValidator {

// One broken rule; a plain value, not something thrown.
struct ValidationError
{
    // In the order a caller sees them listed by validate.
    enum class Kind {
        containsInvalidCharacter,
        empty,
        tooLong,
        startsWithDash,
        startsWithDot,
        startsWithSlash,
        endsWithDot,
        endsWithSlash,
        endsWithLockExtension,
        componentEndsWithLockExtension,
        containsConsecutiveDots,
        containsConsecutiveSlashes,
        containsSpace,
        containsAtBrace,
        isSingleAt,
        componentStartsWithDot,
        isHead,
    };

    Kind kind = Kind::empty;
    // The offending user-perceived character; only for containsInvalidCharacter.
    QString character;

    static ValidationError invalidCharacter(const QString &character)
    {
        return {Kind::containsInvalidCharacter, character};
    }

    // The rule's name, e.g. "tooLong"; an invalid character follows as an escaped, quoted
    // literal: containsInvalidCharacter("\t").
    QString toString() const;

    friend bool operator==(const ValidationError &a, const ValidationError &b)
    {
        return a.kind == b.kind
            && (a.kind != Kind::containsInvalidCharacter || a.character == b.character);
    }
};

// Names are at most this many user-perceived characters long.
inline constexpr qsizetype maximumLength = 255;

// " ", "~", "^", ":", "?", "*", "[" and "\". Built once; safe to read from any thread. A
// user-perceived character that holds one of them (or a control character) anywhere, as "^"
// with a combining accent does, is just as invalid: git looks at code points, not at what the
// user sees.
const QSet<QString> &invalidCharacters();

// Every rule `name` breaks; empty when the name is acceptable. Pure; any thread.
QList<ValidationError> validate(QStringView name);

} // namespace BranchNameValidator
