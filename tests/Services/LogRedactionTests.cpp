#include "Models/GitServiceError.h"
#include "Support/LogRedaction.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct RedactionCase
{
    QString input;
    QString expected;
};

class RedactPaths : public testing::TestWithParam<RedactionCase> {};

TEST_P(RedactPaths, ReplacesEveryPathWithTwoSlashes)
{
    EXPECT_EQ(redactPaths(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RedactPaths, testing::Values(
    RedactionCase{u""_s, u""_s},
    RedactionCase{u"/"_s, u"/"_s},
    RedactionCase{u"/tmp"_s, u"/tmp"_s},
    RedactionCase{u"//"_s, u"<path>"_s},
    RedactionCase{u"see /usr/local/bin/git, /etc"_s, u"see <path>, /etc"_s},
    RedactionCase{u"fatal: '/a/b/c': not found"_s, u"fatal: '<path>': not found"_s},
    RedactionCase{u"fatal: /a/b: No such file"_s, u"fatal: <path> No such file"_s},
    RedactionCase{u"a/b/c and ~/x/y"_s, u"a/b/c and ~/x/y"_s},
    RedactionCase{u"(/a/b)[/c/d]"_s, u"(<path>)[<path>]"_s},
    RedactionCase{u"/Users/Jo Doe/repo"_s, u"<path> Doe/repo"_s},
    // Each of the fourteen terminators ends a token.
    RedactionCase{u"/a/b\t/c/d\n/e/f\r/g/h\"/i/j'/k/l</m/n>/o/p;/q/r"_s,
                  u"<path>\t<path>\n<path>\r<path>\"<path>'<path><<path>><path>;<path>"_s},
    // CR LF is one character and not a terminator: the token runs on through it.
    RedactionCase{u"x /a/b\r\nmore text"_s, u"x <path> text"_s},
    RedactionCase{u"/a\r\n/b"_s, u"<path>"_s},
    // Colon, equals sign and full stop do not end a token.
    RedactionCase{u"path=/a/b.c:1"_s, u"path=/a/b.c:1"_s},
    RedactionCase{u"=/a/b"_s, u"=/a/b"_s}));

struct SafeCase
{
    QString input;
    QString home;
    QString expected;
};

class LogSafeDescription : public testing::TestWithParam<SafeCase> {};

TEST_P(LogSafeDescription, RemovesSecretsAndPaths)
{
    EXPECT_EQ(logSafeDescription(GetParam().input, GetParam().home), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LogSafeDescription, testing::Values(
    SafeCase{u"file:///Users/jo/repo/x"_s, u"/Users/jo"_s, u"~/repo/x"_s},
    SafeCase{u"cannot open /opt/tool/bin/git"_s, u"/Users/jo"_s, u"cannot open <path>"_s},
    // The home folder is replaced only where it is a whole path prefix.
    SafeCase{u"/Users/joe/x"_s, u"/Users/jo"_s, u"<path>"_s},
    SafeCase{u"/Users/jo/x"_s, u"/Users/jo"_s, u"~/x"_s},
    SafeCase{u"in /Users/jo: done"_s, u"/Users/jo"_s, u"in <path> done"_s},
    SafeCase{u"in '/Users/jo'"_s, u"/Users/jo"_s, u"in '~'"_s},
    SafeCase{u"file:///a/b/c"_s, u""_s, u"<path>"_s},
    // User-info never reaches a log line.
    SafeCase{u"fatal: unable to access 'https://alice:s3cret@host/r.git/': 403"_s, u"/Users/jo"_s,
             u"fatal: unable to access 'https://host/r.git/': 403"_s},
    SafeCase{u"https://alice:s3cret@host/r.git"_s, u""_s, u"https://host/r.git"_s},
    SafeCase{u"ssh://git@host:22/r.git and https://host/x"_s, u""_s, u"ssh://host:22/r.git and https://host/x"_s},
    SafeCase{u"fatal: unable to access 'https://o'neil:s3cret@host/r.git/': 403"_s, u""_s,
             u"fatal: unable to access 'https://host/r.git/': 403"_s}));

struct UserInfoCase
{
    QString input;
    QString expected;

    friend void PrintTo(const UserInfoCase &row, std::ostream *os) { *os << row.input.toStdString(); }
};

class RemoveUserInfo : public testing::TestWithParam<UserInfoCase> {};

TEST_P(RemoveUserInfo, LeavesNoPasswordBehind)
{
    EXPECT_EQ(removeUserInfo(GetParam().input), GetParam().expected);
}

// The characters that end a redacted path are legal in user-info: only "/", "?", "#" and white
// space end the authority.
INSTANTIATE_TEST_SUITE_P(Rows, RemoveUserInfo, testing::Values(
    UserInfoCase{u"https://o'neil:s3cret@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://a(b:s3cret@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://a)b:s3cret@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://a,b:s3cret@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://a;b:s3cret@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://ann:s3'cr(e)t,;@host/r.git"_s, u"https://host/r.git"_s},
    UserInfoCase{u"https://ann:s3\"cr<e>t[]@host"_s, u"https://host"_s},
    UserInfoCase{u"https://ann:a@b@host/r"_s, u"https://host/r"_s},
    UserInfoCase{u"'https://ann:pw@host'"_s, u"'https://host'"_s},
    UserInfoCase{u"https://host?u=ann@x"_s, u"https://host?u=ann@x"_s},
    UserInfoCase{u"https://host#ann@x"_s, u"https://host#ann@x"_s},
    UserInfoCase{u"https://host ann@x"_s, u"https://host ann@x"_s},
    UserInfoCase{u"https://host\tann@x"_s, u"https://host\tann@x"_s},
    UserInfoCase{u"https://a:1@h/x,https://b:2@k/y"_s, u"https://h/x,https://k/y"_s},
    UserInfoCase{u"https://a:1@b://c:2@host/r"_s, u"https://b://host/r"_s},
    UserInfoCase{u"a https://u:1@h/x, b ssh://v:2@k/y; c"_s, u"a https://h/x, b ssh://k/y; c"_s},
    UserInfoCase{u"://@"_s, u"://"_s},
    UserInfoCase{u"no url here"_s, u"no url here"_s},
    UserInfoCase{u""_s, u""_s}));

TEST(LogSafeDescriptionOfError, UsesTheErrorDescription)
{
    const auto error = GitServiceError::commandFailed(u"fetch"_s, u"fatal: '/srv/git/r.git' not found\n"_s);
    EXPECT_EQ(logSafeDescription(error), u"git fetch failed: fatal: '<path>' not found\n"_s);
}
