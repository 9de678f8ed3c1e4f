/*
 * Feeds branch names to the validator, turns the returned list of errors into one line of text and
 * compares that with the expected line, so both the set of broken rules and their order are
 * checked. Smaller tests cover how two errors compare, which characters are forbidden, and whether
 * calls from several threads at once agree. The tests share no changing state, so they can run in
 * any order.
 */
#include "Models/BranchNameValidator.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using BranchNameValidator::ValidationError;
using Kind = BranchNameValidator::ValidationError::Kind;

namespace {

// An empty list joins to an empty string, so a row that expects u"" states that the name is valid.
QString joined(const QList<ValidationError> &errors)
{
    QStringList forms;
    for (const ValidationError &error : errors)
        forms.append(error.toString());
    return forms.join(u", "_s);
}

struct ValidateCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    const char *name;
    QString text;
    // The textual forms joined by ", ", as the create-tag sheet shows them.
    QString expected;
};

class ValidateName : public testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateName, ReportsEveryBrokenRuleInOrder)
{
    EXPECT_EQ(joined(BranchNameValidator::validate(GetParam().text)), GetParam().expected);
}

// piece may be longer than one UTF-16 unit. The length limit counts user-perceived characters: 255
// times "e" plus a combining accent is 510 units and still passes, while 256 times is tooLong.
QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Different rules add up, but of the spaces and forbidden characters only the first one found is
// reported: "ab cd~ef" gives containsSpace and "ab~cd ef" gives the tilde. The component rule for
// ".lock" leaves the last component to endsWithLockExtension, and it appears once however many
// components break it, as "/a.lock/b.lock/c.lock" shows. HEAD and "@" are refused only as the
// whole name. In the last row 254 letters plus CR LF make 255 characters, so tooLong is not
// expected although the text has 256 units.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValidateName,
    testing::Values(
        ValidateCase{"empty", u""_s, u"empty"_s},
        ValidateCase{"dot", u"."_s, u"startsWithDot, endsWithDot, componentStartsWithDot"_s},
        ValidateCase{"twoDots", u".."_s,
                     u"startsWithDot, endsWithDot, containsConsecutiveDots, componentStartsWithDot"_s},
        ValidateCase{"lockAlone", u".lock"_s,
                     u"startsWithDot, endsWithLockExtension, componentStartsWithDot"_s},
        ValidateCase{"dotsAndTrailingSlash", u"ab..cd/"_s, u"endsWithSlash, containsConsecutiveDots"_s},
        ValidateCase{"dashAndDot", u"-x."_s, u"startsWithDash, endsWithDot"_s},
        ValidateCase{"doubleSlash", u"a//b"_s, u"containsConsecutiveSlashes"_s},
        ValidateCase{"spaceFirst", u"ab cd~ef"_s, u"containsSpace"_s},
        ValidateCase{"tildeFirst", u"ab~cd ef"_s, u"containsInvalidCharacter(\"~\")"_s},
        ValidateCase{"tab", u"a\tb"_s, u"containsInvalidCharacter(\"\\t\")"_s},
        ValidateCase{"crLfIsOneCharacter", u"a\r\nb"_s, u"containsInvalidCharacter(\"\\r\\n\")"_s},
        ValidateCase{"lineFeed", u"a\nb"_s, u"containsInvalidCharacter(\"\\n\")"_s},
        ValidateCase{"nul", QStringView(u"a\0b", 3).toString(), u"containsInvalidCharacter(\"\\0\")"_s},
        ValidateCase{"escape", u"a\u001Bb"_s, u"containsInvalidCharacter(\"\\u{1B}\")"_s},
        ValidateCase{"lowControl", u"a\u0001b"_s, u"containsInvalidCharacter(\"\\u{01}\")"_s},
        ValidateCase{"delete", u"a\u007Fb"_s, u"containsInvalidCharacter(\"\\u{7F}\")"_s},
        ValidateCase{"backslash", u"a\\b"_s, u"containsInvalidCharacter(\"\\\\\")"_s},
        ValidateCase{"caret", u"v1^2"_s, u"containsInvalidCharacter(\"^\")"_s},
        ValidateCase{"colon", u"a:b"_s, u"containsInvalidCharacter(\":\")"_s},
        ValidateCase{"question", u"a?"_s, u"containsInvalidCharacter(\"?\")"_s},
        ValidateCase{"star", u"*"_s, u"containsInvalidCharacter(\"*\")"_s},
        ValidateCase{"openBracket", u"a[b"_s, u"containsInvalidCharacter(\"[\")"_s},
        ValidateCase{"closeBracketPasses", u"a]b"_s, u""_s},
        ValidateCase{"atBetweenLetters", u"a@b"_s, u""_s},
        // git refuses both as branch names.
        ValidateCase{"leadingSlash", u"/a"_s, u"startsWithSlash"_s},
        ValidateCase{"lockInsideFirstComponent", u"a.lock/b"_s, u"componentEndsWithLockExtension"_s},
        ValidateCase{"lockEveryWhere", u"/a.lock/b.lock/c.lock"_s,
                     u"startsWithSlash, endsWithLockExtension, componentEndsWithLockExtension"_s},
        ValidateCase{"lockAsAPrefix", u"a.locked/b"_s, u""_s},
        ValidateCase{"head", u"HEAD"_s, u"isHead"_s},
        ValidateCase{"headInside", u"HEADS/HEAD"_s, u""_s},
        // A combining mark makes one user-perceived character with what it follows; git looks
        // at the code points and still sees the space, the caret or the control character.
        ValidateCase{"combiningAfterSpace", u"a \u0301b"_s, u"containsSpace"_s},
        ValidateCase{"combiningAfterCaret", u"a^\u0301"_s, u"containsInvalidCharacter(\"^\u0301\")"_s},
        ValidateCase{"combiningAfterQuestion", u"a?\u0301"_s, u"containsInvalidCharacter(\"?\u0301\")"_s},
        // A control character stands alone: the mark after it is a character of its own.
        ValidateCase{"combiningAfterControl", u"a\u0001\u0301"_s, u"containsInvalidCharacter(\"\\u{01}\")"_s},
        ValidateCase{"trailingDash", u"ab-"_s, u""_s},
        ValidateCase{"dotInsideComponent", u"feature/v1.2"_s, u""_s},
        ValidateCase{"singleAt", u"@"_s, u"isSingleAt"_s},
        ValidateCase{"atBrace", u"x@{y"_s, u"containsAtBrace"_s},
        ValidateCase{"componentDot", u"a/.b"_s, u"componentStartsWithDot"_s},
        ValidateCase{"emptyComponentsDoNotHideDot", u"a//.b"_s,
                     u"containsConsecutiveSlashes, componentStartsWithDot"_s},
        // Everything at once, to pin the order of the list.
        ValidateCase{"allTogether", u"-a..b//c@{d e/.f.lock"_s,
                     u"startsWithDash, endsWithLockExtension, containsConsecutiveDots, "
                     u"containsConsecutiveSlashes, containsAtBrace, containsSpace, "
                     u"componentStartsWithDot"_s},
        ValidateCase{"accentedPasses", repeated(u"\u00e9"_s, 255), u""_s},
        ValidateCase{"decomposedAccentsPass", repeated(u"e\u0301"_s, 255), u""_s},
        ValidateCase{"decomposedAccentsTooLong", repeated(u"e\u0301"_s, 256), u"tooLong"_s},
        ValidateCase{"asciiLimit", repeated(u"a"_s, 255), u""_s},
        ValidateCase{"asciiTooLong", repeated(u"a"_s, 256), u"tooLong"_s},
        ValidateCase{"emoji", repeated(u"\U0001F600"_s, 200), u""_s},
        ValidateCase{"crLfCountsOnce", repeated(u"a"_s, 254) + u"\r\n"_s,
                     u"containsInvalidCharacter(\"\\r\\n\")"_s}),
    [](const testing::TestParamInfo<ValidateCase> &info) { return std::string(info.param.name); });

TEST(ValidationErrorEquality, ComparesTheCharacterOnlyForInvalidCharacters)
{
    EXPECT_EQ(ValidationError::invalidCharacter(u"~"_s), ValidationError::invalidCharacter(u"~"_s));
    EXPECT_NE(ValidationError::invalidCharacter(u"~"_s), ValidationError::invalidCharacter(u"^"_s));
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between the macro's arguments.
    EXPECT_NE(ValidationError::invalidCharacter(u"~"_s), (ValidationError{Kind::containsSpace, {}}));
    // The stored character is ignored for a kind that does not use it, so "x" and an empty text
    // compare equal here.
    EXPECT_EQ((ValidationError{Kind::tooLong, u"x"_s}), (ValidationError{Kind::tooLong, {}}));
    EXPECT_NE((ValidationError{Kind::tooLong, {}}), (ValidationError{Kind::empty, {}}));
}

TEST(ValidationErrorEquality, ValidateReturnsComparableValues)
{
    // CR LF is stored as one two-unit character, and the "~" behind it adds no second error
    // because the search ends at the first hit.
    EXPECT_EQ(BranchNameValidator::validate(u"a\r\nb~"_s),
              QList<ValidationError>{ValidationError::invalidCharacter(u"\r\n"_s)});
    EXPECT_EQ(BranchNameValidator::validate(u""_s),
              QList<ValidationError>{(ValidationError{Kind::empty, {}})});
}

TEST(InvalidCharacters, AreExactlyTheEight)
{
    // The space belongs to the set even though validate reports it under a kind of its own,
    // containsSpace.
    const QSet<QString> expected{u" "_s, u"~"_s, u"^"_s, u":"_s, u"?"_s, u"*"_s, u"["_s, u"\\"_s};
    EXPECT_EQ(BranchNameValidator::invalidCharacters(), expected);
    EXPECT_FALSE(BranchNameValidator::invalidCharacters().contains(u"]"_s));
}

TEST(ValidateConcurrently, GivesOneAnswerFromManyThreads)
{
    // The space comes before the "~", so containsSpace is the single error each thread should get.
    const QString name = u"feature/\u00e9t\u00e9 ~x"_s;
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element, so no lock is
    // needed, but the vector must not grow while they run.
    std::vector<QString> results(8);
    // i is captured by value because the loop goes on changing it; name and results are captured
    // by reference and outlive the threads, which are joined below.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = joined(BranchNameValidator::validate(name)); });
    // Joining makes the results visible to this thread before they are read. Destroying a thread
    // that is still joinable would end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &result : results)
        EXPECT_EQ(result, u"containsSpace"_s);
}

} // namespace
