/*
 * Checks that parseShortStat reads the added and deleted line counts from git's one-line diff
 * summary. A table of sample lines covers a missing half, singular wording and empty output, which
 * mean zero rather than an error. Other text must throw, and a last test runs real git in a
 * temporary repository.
 */
#include "Parsing/ShortStatParser.h"

#include "Models/GitServiceError.h"

#include "support/TempRepo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ShortStatCase
{
    const char *name;
    QString output;
    DiffLineStat stat;
};

void PrintTo(const ShortStatCase &c, std::ostream *os) { *os << c.name; }

class ShortStat : public testing::TestWithParam<ShortStatCase> {};

} // namespace

TEST_P(ShortStat, ReadsBothCounts)
{
    const DiffLineStat stat = GitOutputParser::parseShortStat(GetParam().output);
    EXPECT_EQ(stat.additions, GetParam().stat.additions);
    EXPECT_EQ(stat.deletions, GetParam().stat.deletions);
}

// "large" needs more than 32 bits: 12345678901 is beyond 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ShortStat,
    testing::Values(ShortStatCase{"both", u" 3 files changed, 10 insertions(+), 2 deletions(-)\n"_s, {10, 2}},
                    ShortStatCase{"one of each", u" 1 file changed, 1 insertion(+), 1 deletion(-)\n"_s, {1, 1}},
                    ShortStatCase{"only insertions", u" 2 files changed, 7 insertions(+)\n"_s, {7, 0}},
                    ShortStatCase{"only deletions", u" 1 file changed, 4 deletions(-)\n"_s, {0, 4}},
                    ShortStatCase{"binary only", u" 1 file changed, 0 insertions(+), 0 deletions(-)\n"_s, {0, 0}},
                    ShortStatCase{"empty diff", u""_s, {0, 0}},
                    ShortStatCase{"large", u" 900 files changed, 12345678901 insertions(+)\n"_s, {12345678901, 0}}),
    [](const testing::TestParamInfo<ShortStatCase> &info) {
        // GoogleTest accepts just letters, digits and underscores in a test name, so "one of each"
        // becomes one_of_each.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST(ShortStat, AnUnknownLineIsAParseFailure)
{
    EXPECT_THROW(GitOutputParser::parseShortStat(u"fatal: bad revision\n"_s), GitServiceError);
}

TEST(ShortStat, ReadsWhatGitPrints)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n2\n3\n");
    repo.commitAll(u"first"_s);
    repo.write(u"a.txt"_s, "1\n3\n4\n5\n");
    // The length is given because the data starts with a NUL byte, at which a plain C string would
    // end.
    repo.write(u"b.bin"_s, QByteArray("\0\1\2", 3));
    repo.commitAll(u"second"_s);
    const QString output = repo.git({u"diff"_s, u"--shortstat"_s, u"HEAD~1...HEAD"_s});
    const DiffLineStat stat = GitOutputParser::parseShortStat(output);
    EXPECT_EQ(stat.additions, 2);
    EXPECT_EQ(stat.deletions, 1);
}
