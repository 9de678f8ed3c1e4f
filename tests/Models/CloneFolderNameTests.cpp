/*
 * Checks two small text functions by table: one suggests a folder name from a clone address, the
 * other turns typed text into an absolute path. Both return an empty optional when there is no
 * usable answer, and the rows list those refusals beside the accepted forms.
 */
#include "Models/CloneFolderName.h"
#include "Models/ExpandHomePath.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    QString url;
    std::optional<QString> name;
};

// GoogleTest finds this overload through the row's namespace and prints the address instead of the
// raw bytes of the struct.
void PrintTo(const NameCase &row, std::ostream *os) { *os << row.url.toStdString(); }

class CloneFolderName : public testing::TestWithParam<NameCase> {};

TEST_P(CloneFolderName, IsTheLastPathPartWithoutDotGit)
{
    EXPECT_EQ(cloneFolderName(GetParam().url), GetParam().name);
}

// One ".git" at most is removed, so "widgets.git.git" gives "widgets.git". The checks apply to
// what is left after that cut and after percent decoding: "..git" shrinks to ".", "...git" to
// "..", and "%2E%2E" decodes to "..", so all three give no name, while "...." is an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloneFolderName,
    testing::Values(NameCase{u"  https://example.org/team/widgets.git\t"_s, u"widgets"_s},
                    NameCase{u"git@example.org:team/widgets.git"_s, u"widgets"_s},
                    NameCase{u"git@example.org:widgets"_s, u"widgets"_s},
                    NameCase{u"/srv/git/widgets.git"_s, u"widgets"_s},
                    NameCase{u"/srv/git/widgets.git/"_s, u"widgets"_s},
                    NameCase{u"ssh://git@example.org:2222/team/widgets"_s, u"widgets"_s},
                    NameCase{u"file:///srv/git/a:b.git"_s, u"a:b"_s},
                    NameCase{u"https://example.org/my%20repo.git"_s, u"my repo"_s},
                    NameCase{u"https://example.org/widgets.git.git"_s, u"widgets.git"_s},
                    NameCase{u"https://example.org/.git"_s, std::nullopt},
                    NameCase{u"https://example.org/"_s, std::nullopt},
                    NameCase{u"https://example.org"_s, std::nullopt},
                    NameCase{u"   "_s, std::nullopt}, NameCase{QString(), std::nullopt},
                    // A line break is not trimmed, and a name holding one is never suggested.
                    NameCase{u"https://example.org/widgets\n"_s, std::nullopt},
                    NameCase{u"https://example.org/wid%01gets.git"_s, std::nullopt},
                    NameCase{u"git@example.org:team/wid\u007fgets"_s, std::nullopt},
                    // "." and ".." are folders that exist already: the parent itself.
                    NameCase{u"https://h/.."_s, std::nullopt}, NameCase{u"git@h:.."_s, std::nullopt},
                    NameCase{u"https://h/x/..git"_s, std::nullopt}, NameCase{u"https://h/x/."_s, std::nullopt},
                    NameCase{u"/srv/git/..git/"_s, std::nullopt}, NameCase{u"https://h/x/%2E%2E"_s, std::nullopt},
                    NameCase{u"https://h/...git"_s, std::nullopt},
                    NameCase{u"https://h/.hidden.git"_s, u".hidden"_s}, NameCase{u"https://h/x/...."_s, u"...."_s}));

struct HomeCase
{
    QString text;
    std::optional<QString> path;
};

void PrintTo(const HomeCase &row, std::ostream *os) { *os << row.text.toStdString(); }

class ExpandHomePath : public testing::TestWithParam<HomeCase> {};

TEST_P(ExpandHomePath, GivesAnAbsolutePathOrNone)
{
    // The home folder is passed in, so the result does not depend on who runs the test.
    EXPECT_EQ(expandHomePath(GetParam().text, u"/home/ann"_s), GetParam().path);
}

// Only a "~" that stands alone or is followed by "/" is replaced; "~bob/x" is refused, as are
// relative paths. Spaces are not trimmed, so " /x" does not count as absolute.
INSTANTIATE_TEST_SUITE_P(Rows, ExpandHomePath,
                         testing::Values(HomeCase{u"~"_s, u"/home/ann"_s}, HomeCase{u"~/"_s, u"/home/ann/"_s},
                                         HomeCase{u"~/code/new"_s, u"/home/ann/code/new"_s},
                                         HomeCase{u"/srv/x"_s, u"/srv/x"_s}, HomeCase{u"/"_s, u"/"_s},
                                         HomeCase{u"new"_s, std::nullopt}, HomeCase{u"./new"_s, std::nullopt},
                                         HomeCase{u"~bob/x"_s, std::nullopt}, HomeCase{u""_s, std::nullopt},
                                         HomeCase{u" /x"_s, std::nullopt}));

} // namespace
