/*
 * Puts each name of a table to `git check-ref-format --branch` and to
 * BranchNameValidator::validate, and holds both to the verdict in the row. Git is asked first, so
 * a wrong row is told apart from a wrong validator.
 */
#include "Models/BranchNameValidator.h"

#include "support/TempRepo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The names the create and rename sheets accept are the names git accepts for a branch: a name
// that passes here and fails in git would fail only after the sheet has closed.

namespace {

struct NameCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *label;
    QString name;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const NameCase &row, std::ostream *os)
{
    *os << row.label;
}

class BranchNameAgainstGit : public testing::TestWithParam<NameCase>
{
protected:
    static const TempRepo &repo()
    {
        // Created at the first call and shared by the rows, which is sound because the git command
        // only reads.
        static const TempRepo shared;
        return shared;
    }
};

TEST_P(BranchNameAgainstGit, IsAcceptedExactlyWhenGitAcceptsIt)
{
    const NameCase &row = GetParam();
    const TempRepo::Result git = TempRepo::runGit({u"check-ref-format"_s, u"--branch"_s, row.name}, repo().path());
    // Fatal, because with a wrong row the validator's result would prove nothing.
    ASSERT_EQ(git.exitCode == 0, row.valid) << "git says " << git.err.toStdString();

    const QList<BranchNameValidator::ValidationError> errors = BranchNameValidator::validate(row.name);
    // Collected only for the failure message; the verdict is whether the error list is empty.
    QStringList named;
    for (const BranchNameValidator::ValidationError &error : errors)
        named.append(error.toString());
    EXPECT_EQ(errors.isEmpty(), row.valid) << named.join(u", "_s).toStdString();
}

// A combining accent merges with the character before it into one visible character. In "a^" plus
// accent, a check that compares whole visible characters would no longer find the caret.
const QString acute = u"\u0301"_s;

// Many rows form pairs that mark where a rule ends: "a./b" passes but "a/b." fails, "a/-b" passes
// but "-a" fails, "a.lockx" passes but "a.lock/b" fails. The .lock rule thus holds for each
// component, the leading dash only for the whole name. "HEAD" is well formed as a ref name, yet
// git refuses it as a branch.
INSTANTIATE_TEST_SUITE_P(
    Rows, BranchNameAgainstGit,
    testing::Values(NameCase{"plain", u"feature"_s, true}, NameCase{"nested", u"feature/x/y"_s, true},
                    NameCase{"accented", u"caf\u00e9"_s, true}, NameCase{"combiningAfterLetter", u"a"_s + acute, true},
                    NameCase{"combiningFirst", acute + u"a"_s, true}, NameCase{"dotInside", u"a.b"_s, true},
                    NameCase{"dotBeforeSlash", u"a./b"_s, true}, NameCase{"lockInside", u"a.lockx"_s, true},
                    NameCase{"dashAfterSlash", u"a/-b"_s, true}, NameCase{"atInside", u"a@b"_s, true},
                    NameCase{"leadingSlash", u"/a"_s, false}, NameCase{"trailingSlash", u"a/"_s, false},
                    NameCase{"doubleSlash", u"a//b"_s, false}, NameCase{"leadingDash", u"-a"_s, false},
                    NameCase{"leadingDot", u".a"_s, false}, NameCase{"componentDot", u"x/.y"_s, false},
                    NameCase{"trailingDot", u"a/b."_s, false}, NameCase{"doubleDot", u"a..b"_s, false},
                    NameCase{"atBrace", u"a@{b"_s, false}, NameCase{"lockEnd", u"a/b.lock"_s, false},
                    NameCase{"lockFirstComponent", u"a.lock/b"_s, false},
                    NameCase{"lockMiddleComponent", u"x/a.lock/y"_s, false},
                    NameCase{"lockOnlyComponent", u"a/.lock"_s, false}, NameCase{"space", u"a b"_s, false},
                    NameCase{"combiningAfterSpace", u"a "_s + acute, false},
                    NameCase{"combiningAfterCaret", u"a^"_s + acute, false},
                    NameCase{"combiningAfterQuestionMark", u"a?"_s + acute, false},
                    NameCase{"combiningAfterTilde", u"a~"_s + acute, false},
                    NameCase{"combiningAfterControl", u"a\u0001"_s + acute, false},
                    NameCase{"control", u"a\u0001b"_s, false}, NameCase{"delete", u"a\u007f"_s, false},
                    NameCase{"tilde", u"a~1"_s, false}, NameCase{"colon", u"a:b"_s, false},
                    NameCase{"star", u"a*b"_s, false}, NameCase{"bracket", u"a[b"_s, false},
                    NameCase{"backslash", u"a\\b"_s, false}, NameCase{"head", u"HEAD"_s, false}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });

} // namespace
