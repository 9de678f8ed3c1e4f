/*
 * Checks how colour texts become a QColor and how the hexadecimal scan beneath such reading treats
 * odd input. colorFromHex() decides by length whether a text is a colour at all and falls back to
 * a fixed grey; scanHex64() reads digits until the first character that is none and reports
 * whether it found a number.
 */
#include "Models/HexColor.h"
#include "Support/TextScanning.h"

#include "support/ThemePrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct HexColorCase
{
    const char *text;
    QColor expected;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its text.
void PrintTo(const HexColorCase &row, std::ostream *os) { *os << '"' << row.text << '"'; }

class ColorFromHex : public testing::TestWithParam<HexColorCase> {};

TEST_P(ColorFromHex, ReadsSixOrEightCharactersAndElseGivesGrey)
{
    // The rows are UTF-8, which matters for those with a combining accent.
    const QColor color = colorFromHex(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(color, GetParam().expected);
}

// Eight digits end in alpha: FF000080 is red 255 with alpha 0x80 = 128. Signs at both ends go
// before the length is taken, so "##00FF00#" counts six. "#FF#000" also counts six, but reading
// stops at the inner sign, and the value 0xFF fills only the lowest byte, blue.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColorFromHex,
    testing::Values(HexColorCase{"#FF000080", QColor::fromRgb(255, 0, 0, 128)},
                    HexColorCase{"FF0000", QColor::fromRgb(255, 0, 0)},
                    HexColorCase{"#FF0000", QColor::fromRgb(255, 0, 0)},
                    HexColorCase{"##00FF00#", QColor::fromRgb(0, 255, 0)},
                    HexColorCase{"#ff000080", QColor::fromRgb(255, 0, 0, 128)},
                    HexColorCase{"#c89a3a", QColor::fromRgb(0xC8, 0x9A, 0x3A)},
                    HexColorCase{"#FFF", kHexFallbackGrey},
                    HexColorCase{"", kHexFallbackGrey},
                    HexColorCase{"#", kHexFallbackGrey},
                    HexColorCase{"#GG0000", kHexFallbackGrey},
                    // Six characters, five digits read: 0x12345.
                    HexColorCase{"#12345G", QColor::fromRgb(1, 35, 69)},
                    HexColorCase{"12345", kHexFallbackGrey},
                    HexColorCase{"1234567", kHexFallbackGrey},
                    // A "#" inside the text stays and ends the digits.
                    HexColorCase{"#FF#000", QColor::fromRgb(0, 0, 0xFF)},
                    // The length counts what a reader sees: "é" written as e + accent is one.
                    HexColorCase{"#FFFFFe\u0301", QColor::fromRgb(0xFF, 0xFF, 0xFE)},
                    HexColorCase{"#FFFFe\u0301", kHexFallbackGrey}));

// The rows above compare with the constant itself and would accept any value in it; this pins the
// value.
TEST(ColorFromHex, FallbackIsOpaqueMiddleGreyInSrgb)
{
    EXPECT_EQ(kHexFallbackGrey.spec(), QColor::Rgb);
    EXPECT_EQ(kHexFallbackGrey.rgba(), qRgba(128, 128, 128, 255));
}

struct ScanCase
{
    const char *text;
    quint64 value;
    // Tells a real 0 from no number: "0x" and "xyz" both have the value 0, but only the first is
    // found.
    bool found;
};

void PrintTo(const ScanCase &row, std::ostream *os) { *os << '"' << row.text << '"'; }

class ScanHex64 : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanHex64, ReadsDigitsFromTheStart)
{
    const HexScan scan = scanHex64(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(scan.found, GetParam().found);
    // When nothing is found the value must still be 0.
    EXPECT_EQ(scan.value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanHex64,
                         testing::Values(ScanCase{"", 0, false},
                                         ScanCase{"xyz", 0, false},
                                         ScanCase{"aBcD", 0xABCD, true},
                                         ScanCase{" \t\n1f", 0x1F, true},
                                         ScanCase{"0x1F", 0x1F, true},
                                         ScanCase{"0X1f", 0x1F, true},
                                         // A prefix without digits is the number 0.
                                         ScanCase{"0x", 0, true},
                                         ScanCase{"0xZ", 0, true},
                                         ScanCase{"12g34", 0x12, true},
                                         ScanCase{"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull, true},
                                         // Too large for 64 bits: saturates.
                                         ScanCase{"123456789ABCDEF01", 0xFFFFFFFFFFFFFFFFull, true}));

} // namespace
