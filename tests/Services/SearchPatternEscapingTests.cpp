#include "Services/SearchPatternEscaping.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct EscapeCase
{
    QString query;
    QString pattern;
};

class SearchPattern : public testing::TestWithParam<EscapeCase> {};

TEST_P(SearchPattern, EscapesOnlyTheSevenSpecialCharacters)
{
    EXPECT_EQ(escapeSearchPattern(GetParam().query), GetParam().pattern);
}

// The row holding all seven characters expects 14 back, so a backslash added for one character
// must not itself be escaped again.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchPattern,
    testing::Values(EscapeCase{u"a.b"_s, u"a\\.b"_s},
                    EscapeCase{u"[wip]"_s, u"\\[wip\\]"_s},
                    EscapeCase{u"a+b"_s, u"a+b"_s},
                    EscapeCase{u"x\\"_s, u"x\\\\"_s},
                    EscapeCase{u"^$*"_s, u"\\^\\$\\*"_s},
                    EscapeCase{QString(), QString()},
                    // Literal already in a basic expression: left alone.
                    EscapeCase{u"?(){}|+"_s, u"?(){}|+"_s},
                    EscapeCase{u"\\.[]*^$"_s, u"\\\\\\.\\[\\]\\*\\^\\$"_s},
                    EscapeCase{u"caf\u00e9 \U0001F600."_s, u"caf\u00e9 \U0001F600\\."_s}));

} // namespace
