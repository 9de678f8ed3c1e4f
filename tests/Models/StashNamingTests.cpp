/*
 * Checks the default name given to a stash and the message finally used for it. The name is built
 * from the branch, a time and random characters; time and generator are passed in, so the tests
 * fix both. The message is the user's draft after trimming, or the placeholder when nothing is
 * left of it.
 */
#include "Models/StashNaming.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hour 19 shows the 24-hour clock, and minute 5 and second 7 show the zero padding: the name holds
// 12.12.26.19.05.07.
const QDateTime kEvening(QDate(2026, 12, 12), QTime(19, 5, 7));

struct NameCase
{
    const char *name;
    // No value stands for having no branch, for which the name says "unknown".
    std::optional<QString> branch;
    QString prefix;
};

class DefaultStashName : public testing::TestWithParam<NameCase>
{
};

TEST_P(DefaultStashName, TakesTenCharactersOfTheBranchTheTimeAndFiveRandomOnes)
{
    QRandomGenerator random(42);
    const QString name = makeDefaultStashName(GetParam().branch, kEvening, random);
    // Must stop the test on failure, because sliced() below requires the name to be at least as
    // long as the prefix.
    ASSERT_TRUE(name.startsWith(GetParam().prefix)) << name.toStdString();
    const QString suffix = name.sliced(GetParam().prefix.size());
    EXPECT_TRUE(QRegularExpression(u"^[a-zA-Z0-9]{5}$"_s).match(suffix).hasMatch()) << suffix.toStdString();
}

// The emoji row keeps ten emoji, which are twenty UTF-16 units, and the accent row keeps ten
// letters with their combining marks and drops "xyz". A slash in the branch stays:
// "feature/login-form" gives "feature/lo".
INSTANTIATE_TEST_SUITE_P(
    Branches, DefaultStashName,
    testing::Values(NameCase{"LongName", u"feature/login-form"_s, u"WIP_feature/lo_12.12.26.19.05.07_"_s},
                    NameCase{"ShortName", u"main"_s, u"WIP_main_12.12.26.19.05.07_"_s},
                    // Ten user-perceived characters, not ten UTF-16 units or bytes.
                    NameCase{"Emoji", u"😀😁😂🤣😃😄😅😆😉😊😋😎"_s, u"WIP_😀😁😂🤣😃😄😅😆😉😊_12.12.26.19.05.07_"_s},
                    NameCase{"Cjk", u"功能分支登录表单重构第二版"_s, u"WIP_功能分支登录表单重构_12.12.26.19.05.07_"_s},
                    NameCase{"Accents", u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301xyz"_s,
                             u"WIP_e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301_12.12.26.19.05.07_"_s},
                    NameCase{"NoBranch", std::nullopt, u"WIP_unknown_12.12.26.19.05.07_"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DefaultStashNameRandom, DrawsFromTheWholeAlphabet)
{
    // The seed is fixed, so the 400 names with five random characters each, 2000 in all, are the
    // same on every run.
    QRandomGenerator random(7);
    QString seen;
    for (int i = 0; i < 400; ++i)
        seen += makeDefaultStashName(u"b"_s, kEvening, random).right(5);
    EXPECT_TRUE(seen.contains(u'a') || seen.contains(u'z'));
    EXPECT_TRUE(QRegularExpression(u"[A-Z]"_s).match(seen).hasMatch());
    EXPECT_TRUE(QRegularExpression(u"[0-9]"_s).match(seen).hasMatch());
    EXPECT_TRUE(QRegularExpression(u"^[a-zA-Z0-9]+$"_s).match(seen).hasMatch());
}

struct MessageCase
{
    const char *name;
    QString draft;
    QString expected;
};

class ResolvedStashMessage : public testing::TestWithParam<MessageCase>
{
};

TEST_P(ResolvedStashMessage, TrimsSpacesAndTabsOnlyAndFallsBackToThePlaceholder)
{
    // The placeholder has spaces around it to show that it is returned as given and not trimmed.
    EXPECT_EQ(resolvedStashMessage(GetParam().draft, u" WIP_x "_s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, ResolvedStashMessage,
    testing::Values(MessageCase{"Words", u"  two words  "_s, u"two words"_s},
                    MessageCase{"Tabs", u"\tnamed\t"_s, u"named"_s},
                    MessageCase{"Blank", u"   "_s, u" WIP_x "_s},
                    MessageCase{"Empty", QString(), u" WIP_x "_s},
                    MessageCase{"LineBreaksStay", u"\nx\n"_s, u"\nx\n"_s},
                    MessageCase{"WideSpace", u"\u3000x\u00A0"_s, u"x"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
