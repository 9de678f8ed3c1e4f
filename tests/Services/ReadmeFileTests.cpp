/*
 * Tests cutting a text to a number of lines and finding a readable readme in a folder. The first
 * part compares generated texts with the expected text and its cut flag. The second fills a
 * temporary folder, new for each test, and checks which file's text readReadme gives back, or that
 * it gives none.
 */
#include "Services/ReadmeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Numbers the lines from 1: lines(3, true) is "1\n2\n3\n".
QString lines(int count, bool finalLineFeed)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all.append(QString::number(i));
    return all.join(u'\n') + (finalLineFeed ? u"\n"_s : QString());
}

struct CutCase
{
    const char *name;
    QString text;
    TruncatedText expected;
};

void PrintTo(const CutCase &row, std::ostream *os) { *os << row.name; }

class TruncatedToLines : public testing::TestWithParam<CutCase> {};

TEST_P(TruncatedToLines, CutsOnlyWhenThereAreMorePiecesThanTheLimit)
{
    EXPECT_EQ(truncatedToLines(GetParam().text, 1500), GetParam().expected);
}

// Pieces are what lies between line feeds. lines(1500, true) has 1500 feeds and so 1501 pieces,
// the last one empty: the cut removes only the final feed, yet the text counts as truncated.
INSTANTIATE_TEST_SUITE_P(Rows, TruncatedToLines, testing::Values(
    CutCase{"moreLines", lines(1501, false), {lines(1500, false), true}},
    CutCase{"finalLineFeedMakesOneMore", lines(1500, true), {lines(1500, false), true}},
    CutCase{"exactlyTheLimit", lines(1500, false), {lines(1500, false), false}},
    CutCase{"empty", QString(), {QString(), false}},
    CutCase{"crLfKept", u"a\r\nb"_s, {u"a\r\nb"_s, false}}));

class ReadReadme : public testing::Test
{
protected:
    // Opening with WriteOnly empties an existing file, so a test can rewrite the same name. The
    // file is closed on return, before anything reads it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(ReadReadme, TakesTheFirstNameThatReadsAsUtf8)
{
    // README.txt wins over README although it is written later, so the order of the names decides.
    write(u"README"_s, "plain readme\n");
    write(u"README.txt"_s, "text readme\n");
    EXPECT_EQ(readReadme(dir.path()), u"text readme\n"_s);
    // Not UTF-8, also when the bad byte ends the file: passed over.
    write(u"README.md"_s, "caf\xE9");
    EXPECT_EQ(readReadme(dir.path()), u"text readme\n"_s);
    write(u"README.md"_s, "caf\xC3");
    EXPECT_EQ(readReadme(dir.path()), u"text readme\n"_s);
    // 0xC3 0xA9 is a complete sequence, so README.md now reads as UTF-8 and goes before
    // README.txt.
    write(u"README.md"_s, "# caf\xC3\xA9\n");
    EXPECT_EQ(readReadme(dir.path()), u"# café\n"_s);
}

TEST_F(ReadReadme, ALinkToADeviceOrAPipeIsPassedOver)
{
    // /dev/zero would never end; a pipe would block the reader.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, dir.filePath(u"README.md"_s)));
    // No process opens this pipe for writing, so a plain open for reading would never return.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(u"readme.md"_s)).constData(), 0600), 0);
    write(u"README"_s, "plain readme\n");
    EXPECT_EQ(readReadme(dir.path()), u"plain readme\n"_s);
}

TEST_F(ReadReadme, OtherNamesAndFoldersGiveNone)
{
    write(u"README.rst"_s, "rst\n");
    EXPECT_EQ(readReadme(dir.path()), std::nullopt);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"readme.md"_s)); // a folder, not a file
    EXPECT_EQ(readReadme(dir.path()), std::nullopt);
    // A folder that does not exist gives an empty result, just like one without a readme.
    EXPECT_EQ(readReadme(dir.filePath(u"missing"_s)), std::nullopt);
}

} // namespace
