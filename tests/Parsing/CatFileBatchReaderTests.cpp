#include "Parsing/CatFileBatchReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each answer as the reader told it: "blob 5:hello" for a found object, "none" for one git lacks.
class Recorder
{
public:
    CatFileBatchReader::Handler handler()
    {
        return {
            .begin = [this](QByteArrayView type, qint64 size) {
                m_current = type.toByteArray() + ' ' + QByteArray::number(size) + ':';
            },
            .content = [this](QByteArrayView part) { m_current += part.toByteArray(); },
            .end = [this] { m_answers.append(m_current); },
            .notFound = [this] { m_answers.append("none"); },
        };
    }
    const QList<QByteArray> &answers() const { return m_answers; }

private:
    QByteArray m_current;
    QList<QByteArray> m_answers;
};

// `git cat-file --batch` given four names: a blob with a NUL and a line feed in it, one git lacks,
// an empty blob, a tree, and an abbreviation that fits two objects.
const QByteArray output = "0123456789012345678901234567890123456789 blob 7\n" + QByteArray("ab\0c\nd\n", 7)
                          + "\n"
                            "1111111111111111111111111111111111111111 missing\n"
                            "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391 blob 0\n\n"
                            "4b825dc642cb6eb9a060e54bf8d69288fbee4904 tree 2\nxy\n"
                            "abcd ambiguous\n";

const QList<QByteArray> answers{QByteArray("blob 7:ab\0c\nd\n", 14), "none", "blob 0:", "tree 2:xy", "none"};

TEST(CatFileBatchReader, ReadsEveryAnswerInOrder)
{
    Recorder recorder;
    CatFileBatchReader reader(recorder.handler());
    EXPECT_TRUE(reader.add(output));
    EXPECT_TRUE(reader.isComplete());
    EXPECT_EQ(reader.answers(), 5);
    EXPECT_EQ(recorder.answers(), answers);
}

// git's output reaches the reader in pieces cut anywhere: inside a header, a content or between
// a content and its line feed.
TEST(CatFileBatchReader, ReadsTheSameCutAnywhere)
{
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        Recorder recorder;
        CatFileBatchReader reader(recorder.handler());
        reader.add(QByteArrayView(output).first(cut));
        reader.add(QByteArrayView(output).sliced(cut));
        EXPECT_TRUE(reader.isComplete()) << cut;
        EXPECT_EQ(recorder.answers(), answers) << cut;
    }
    Recorder recorder;
    CatFileBatchReader reader(recorder.handler());
    for (const char byte : output)
        reader.add(QByteArrayView(&byte, 1));
    EXPECT_EQ(recorder.answers(), answers);
}

struct MalformedCase
{
    const char *name;
    QByteArray output;
};

std::ostream &operator<<(std::ostream &os, const MalformedCase &c)
{
    return os << c.name;
}

class CatFileBatchMalformed : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(CatFileBatchMalformed, IsFoundAndStopsTheReading)
{
    Recorder recorder;
    CatFileBatchReader reader(recorder.handler());
    EXPECT_FALSE(reader.add(GetParam().output));
    EXPECT_TRUE(reader.isMalformed());
    EXPECT_FALSE(reader.isComplete());
    EXPECT_FALSE(reader.add("1111111111111111111111111111111111111111 missing\n"));
    EXPECT_LE(recorder.answers().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CatFileBatchMalformed,
    testing::Values(MalformedCase{"NoLineFeedAfterTheContent", "aaaa blob 2\nxyz\n"},
                    MalformedCase{"SizeNotANumber", "aaaa blob two\nxy\n"},
                    MalformedCase{"NegativeSize", "aaaa blob -2\nxy\n"},
                    MalformedCase{"TooManyFields", "aaaa blob 2 extra\nxy\n"},
                    MalformedCase{"OneField", "aaaa\n"},
                    MalformedCase{"EmptyLine", "\n"},
                    MalformedCase{"EndlessHeader", QByteArray(5000, 'a')}),
    [](const testing::TestParamInfo<MalformedCase> &info) { return std::string(info.param.name); });

// Output that stops inside an answer is not complete: git ended before it said everything.
TEST(CatFileBatchReader, OutputCutInsideAnAnswerIsIncomplete)
{
    for (const QByteArray &cut : {QByteArray("aaaa blob 3\nxy"), QByteArray("aaaa blob 3\nxyz"),
                                  QByteArray("aaaa blo")}) {
        Recorder recorder;
        CatFileBatchReader reader(recorder.handler());
        EXPECT_TRUE(reader.add(cut));
        EXPECT_FALSE(reader.isComplete()) << cut.constData();
        EXPECT_TRUE(recorder.answers().isEmpty());
    }
}

} // namespace
