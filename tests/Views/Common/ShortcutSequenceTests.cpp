/*
 * Checks how a key and a number of modifier bits become a QKeySequence. Each row gives both and
 * the sequence expected; an empty sequence means that the key cannot be used.
 */
#include "Views/Common/ShortcutSequence.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ShortcutCase
{
    const char *name;
    QString key;
    // In the rows 2 stands for Shift, 4 for Meta, 8 for Alt and 16 for Ctrl, so 24 = 16 + 8 gives
    // Ctrl+Alt.
    quint64 modifiers;
    QKeySequence expected;
};

class ShortcutFromBinding : public testing::TestWithParam<ShortcutCase>
{
};

TEST_P(ShortcutFromBinding, MapsTheKeyAndTheModifierBits)
{
    EXPECT_EQ(ShortcutSequence::fromBinding(GetParam().key, GetParam().modifiers), GetParam().expected);
}

// The first whole character counts, and it must be one UTF-16 unit: "ab" gives A, but e with
// U+0301 is one character of two units and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShortcutFromBinding,
    testing::Values(ShortcutCase{"CommandIsCtrl", u"f"_s, 16, QKeySequence(u"Ctrl+F"_s)},
                    ShortcutCase{"ShiftCommand", u"f"_s, 18, QKeySequence(u"Ctrl+Shift+F"_s)},
                    ShortcutCase{"OptionCommand", u"g"_s, 24, QKeySequence(u"Ctrl+Alt+G"_s)},
                    ShortcutCase{"ControlIsMeta", u"k"_s, 4, QKeySequence(u"Meta+K"_s)},
                    ShortcutCase{"UpperCaseKeyTheSame", u"L"_s, 18, QKeySequence(u"Ctrl+Shift+L"_s)},
                    ShortcutCase{"Punctuation", u","_s, 16, QKeySequence(u"Ctrl+,"_s)},
                    ShortcutCase{"OtherBitsIgnored", u"p"_s, 18 | 1 | 32 | 64 | (quint64(1) << 63),
                                 QKeySequence(u"Ctrl+Shift+P"_s)},
                    ShortcutCase{"OnlyTheFirstCharacterCounts", u"ab"_s, 16, QKeySequence(u"Ctrl+A"_s)},
                    ShortcutCase{"EmptyKeyGivesNone", u""_s, 18, QKeySequence()},
                    ShortcutCase{"TwoUnitsGiveNone", u"😀"_s, 16, QKeySequence()},
                    ShortcutCase{"ACombinedCharacterCountsWhole", u"e\u0301x"_s, 16, QKeySequence()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
