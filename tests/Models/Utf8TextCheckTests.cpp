/*
 * Holds Utf8TextCheck to the verdict of one strict decode of the same bytes. Each case is given
 * once as a single piece, then in three pieces cut at every pair of positions, and last byte by
 * byte. A check is fed through add and closed with finish before its answers are read.
 */
#include "Support/Utf8TextCheck.h"

#include <QtCore/QStringDecoder>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct BytesCase
{
    // Also becomes the gtest name of the case, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    QByteArray bytes;
    bool nul;
    // Looked for only while no NUL byte has been met.
    bool fault;
};

std::ostream &operator<<(std::ostream &os, const BytesCase &c)
{
    return os << c.name;
}

// The rule as one strict decode of the whole: no NUL byte, and UTF-8 without a fault.
bool wholeIsText(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end an error instead of keeping it for a later
    // call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens when the result is turned into a QString, so this must come before
    // hasError is asked.
    const QString text = decoder.decode(bytes);
    return !bytes.contains('\0') && !decoder.hasError();
}

class Utf8TextCheckOf : public testing::TestWithParam<BytesCase>
{
};

TEST_P(Utf8TextCheckOf, GivesTheWholeVerdict)
{
    const BytesCase &c = GetParam();
    Utf8TextCheck whole;
    whole.add(c.bytes);
    whole.finish();
    EXPECT_EQ(whole.hasNul(), c.nul);
    // Once a NUL is met the fault flag is left open: "NulAfterAFault" starts with a bad byte, yet
    // its row promises only the NUL.
    if (!c.nul) {
        EXPECT_EQ(whole.hasUtf8Fault(), c.fault);
    }
    EXPECT_EQ(whole.isText(), !c.nul && !c.fault);
    EXPECT_EQ(Utf8TextCheck::isText(c.bytes), wholeIsText(c.bytes));
}

// A piece may end inside a character: the verdict is still the whole's, wherever it is cut.
TEST_P(Utf8TextCheckOf, GivesTheSameVerdictCutAnywhere)
{
    const QByteArray &bytes = GetParam().bytes;
    for (qsizetype first = 0; first <= bytes.size(); ++first) {
        // second starts at first, so pieces may be empty. Three bytes give 10 ways to cut.
        for (qsizetype second = first; second <= bytes.size(); ++second) {
            Utf8TextCheck cut;
            cut.add(QByteArrayView(bytes).first(first));
            cut.add(QByteArrayView(bytes).sliced(first, second - first));
            cut.add(QByteArrayView(bytes).sliced(second));
            cut.finish();
            EXPECT_EQ(cut.isText(), wholeIsText(bytes)) << "cut at " << first << " and " << second;
        }
    }
    Utf8TextCheck byteByByte;
    // The view points at the loop variable and is valid only for this step.
    for (const char byte : bytes)
        byteByByte.add(QByteArrayView(&byte, 1));
    byteByByte.finish();
    EXPECT_EQ(byteByByte.isText(), wholeIsText(bytes));
    EXPECT_EQ(byteByByte.hasNul(), GetParam().nul);
}

// Bytes with a NUL are given a length, since a bare literal would end at the first zero. In
// "FiveContinuationBytes" three of the five complete the character and the last two are stray.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8TextCheckOf,
    testing::Values(BytesCase{"Empty", QByteArray(), false, false},
                    BytesCase{"Ascii", "line one\nline two\n", false, false},
                    BytesCase{"ByteOrderMark", "\xEF\xBB\xBFtext\n", false, false},
                    BytesCase{"TwoThreeAndFourByteCharacters", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80!", false, false},
                    BytesCase{"FourByteCharacterLast", "x\xF0\x9F\x98\x80", false, false},
                    BytesCase{"Latin1", "caf\xE9\n", false, true},
                    BytesCase{"CutLastCharacter", "ok \xE2\x82", false, true},
                    BytesCase{"LoneContinuationByte", "a\x80z", false, true},
                    BytesCase{"FiveContinuationBytes", "a\xF0\x9F\x98\x80\x80\x80", false, true},
                    BytesCase{"OverlongSlash", "\xC0\xAF", false, true},
                    BytesCase{"Surrogate", "\xED\xA0\x80", false, true},
                    BytesCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", false, true},
                    BytesCase{"Nul", QByteArray("a\0b", 3), true, false},
                    BytesCase{"NulAfterAFault", QByteArray("\xE9 then \0", 8), true, false},
                    BytesCase{"NulInsideACharacter", QByteArray("\xE2\0\xAC", 3), true, false}),
    [](const testing::TestParamInfo<BytesCase> &info) { return std::string(info.param.name); });

} // namespace
