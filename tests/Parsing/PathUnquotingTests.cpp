#include "Parsing/PathUnquoting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct UnquoteRow
{
    const char *quoted; // as git prints it (UTF-8)
    QString path;
};

class UnquotePath : public testing::TestWithParam<UnquoteRow> {};

TEST_P(UnquotePath, GivesTheNameGitMeant)
{
    EXPECT_EQ(GitOutputParser::unquotePath(QString::fromUtf8(GetParam().quoted)), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnquotePath, testing::Values(
    // Unquoted text stays as it is, backslashes and inner quotes included.
    UnquoteRow{"src/a.c", u"src/a.c"_s},
    UnquoteRow{"my file.txt", u"my file.txt"_s},
    UnquoteRow{"a\\303b \"x\"", u"a\\303b \"x\""_s},
    UnquoteRow{"", u""_s},
    // Octal escapes are bytes of one UTF-8 name.
    UnquoteRow{"\"caf\\303\\251.txt\"", u"café.txt"_s},
    UnquoteRow{"\"a/\\346\\227\\245\\346\\234\\254.md\"", u"a/日本.md"_s},
    UnquoteRow{"\"\\360\\237\\231\\202\"", u"\U0001F642"_s},
    // Letters that git already wrote as themselves mix with escaped bytes.
    UnquoteRow{"\"é\\303\\251\\t\"", u"éé\t"_s},
    UnquoteRow{"\"q\\\"uote\\\\back\"", u"q\"uote\\back"_s},
    UnquoteRow{"\"\\a\\b\\t\\n\\v\\f\\r\"", u"\a\b\t\n\v\f\r"_s},
    UnquoteRow{"\"\\001x\"", u"\x01x"_s},
    // Bytes that are not UTF-8 become replacement characters, never dropped silently.
    UnquoteRow{"\"\\377.bin\"", u"\uFFFD.bin"_s},
    // Escapes git never writes are kept.
    UnquoteRow{"\"a\\qb\"", u"a\\qb"_s},
    UnquoteRow{"\"a\\48\"", u"a\\48"_s},
    UnquoteRow{"\"a\\400\"", u"a\\400"_s},
    UnquoteRow{"\"a\\30\"", u"a\\30"_s},
    // Text after the closing quote is not part of the name; an unclosed quote runs to the end.
    UnquoteRow{"\"a b\" \"b/c\"", u"a b"_s},
    UnquoteRow{"\"abc", u"abc"_s},
    UnquoteRow{"\"abc\\", u"abc\\"_s},
    UnquoteRow{"\"\"", u""_s}));

} // namespace
