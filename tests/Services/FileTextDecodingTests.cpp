/*
 * Feeds short byte strings to decodeFileText and compares the text it returns, covering UTF-8,
 * UTF-16 in both byte orders, Latin-1 and empty input.
 */
#include "Services/FileTextDecoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;
};

class FileTextDecoding : public testing::TestWithParam<DecodeCase> {};

} // namespace

// Latin-1 of even length is not taken for UTF-16: only a byte-order mark makes text UTF-16.
TEST_P(FileTextDecoding, PicksTheEncodingTheInspectionReports)
{
    EXPECT_EQ(decodeFileText(GetParam().bytes), GetParam().text);
}

// The UTF-16 cases give their length of 6 because the constructor would otherwise stop at the
// first zero byte. The Latin-1 bytes aren't valid UTF-8, as E9 would need continuation bytes after
// it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FileTextDecoding,
    testing::Values(DecodeCase{"utf8", QByteArray("caf\xC3\xA9\n"), u"café\n"_s},
                    DecodeCase{"utf8_bom_dropped", QByteArray("\xEF\xBB\xBFx"), u"x"_s},
                    DecodeCase{"utf16_little_endian", QByteArray("\xFF\xFE\x68\x00\x69\x00", 6), u"hi"_s},
                    DecodeCase{"utf16_big_endian", QByteArray("\xFE\xFF\x00\x68\x00\x69", 6), u"hi"_s},
                    DecodeCase{"latin1_even_length", QByteArray("caf\xE9!\n"), u"café!\n"_s},
                    DecodeCase{"empty", QByteArray(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });
