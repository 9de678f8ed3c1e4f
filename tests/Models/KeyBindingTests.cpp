/*
 * Checks the path of a shortcut from its stored form to the screen and to Qt. A KeyBinding is a
 * key text plus a modifier bit set; it is decoded from JSON, compared, shown by displayString()
 * and turned into a QKeySequence by keySequence(). Tables cover each of these conversions, with
 * odd input beside the plain cases. The last table ties the two outputs together for named keys.
 */
#include "Models/KeyBinding.h"
#include "Models/KeyBindingID.h"

#include "support/KeyBindingPrinters.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(KeyBindingID, RawValuesInOrderAndOnlyExactTextsGiveAnId)
{
    QStringList raws;
    for (KeyBindingID id : allKeyBindingIDs())
        raws.append(rawValue(id));
    // Pins both the spelling and the order of the ids; the test of the defaults below lists its
    // shortcuts in this same order.
    EXPECT_EQ(raws, (QStringList{u"searchHistory"_s, u"fetch"_s, u"pull"_s, u"push"_s, u"newBranch"_s,
                                 u"newTag"_s, u"stashChanges"_s, u"openRepository"_s}));
    for (KeyBindingID id : allKeyBindingIDs())
        EXPECT_EQ(keyBindingIDFromRawValue(rawValue(id)), id);
    EXPECT_EQ(keyBindingIDFromRawValue(u"Fetch"_s), std::nullopt);
    EXPECT_EQ(keyBindingIDFromRawValue(u"fetch "_s), std::nullopt);
    // A null text is no id either, just like a wrong case or a trailing blank.
    EXPECT_EQ(keyBindingIDFromRawValue(QString()), std::nullopt);
}

struct DisplayCase
{
    QString key;
    // A sum of bits: 2 is Shift, 4 Meta, 8 Alt and 16 Ctrl. So 18 is Ctrl+Shift, and 30 is the
    // four together.
    quint64 modifiers;
    QString shown;
};

class KeyBindingDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(KeyBindingDisplay, ShowsTheModifiersInQtsOrderThenTheKeyUpperCased)
{
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((KeyBinding{GetParam().key, GetParam().modifiers}.displayString()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyBindingDisplay, testing::Values(
    DisplayCase{u"f"_s, 16, u"Ctrl+F"_s},
    DisplayCase{u"f"_s, 18, u"Ctrl+Shift+F"_s},
    DisplayCase{u"p"_s, 30, u"Meta+Ctrl+Alt+Shift+P"_s},
    DisplayCase{u"k"_s, 6, u"Meta+Shift+K"_s},
    // Caps lock, keypad and function bits never show.
    DisplayCase{u"f"_s, 17, u"Ctrl+F"_s},
    DisplayCase{u"f"_s, 16 | 32 | 64, u"Ctrl+F"_s},
    DisplayCase{u"1"_s, 0, u"1"_s},
    DisplayCase{u"e"_s, 8, u"Alt+E"_s},
    // A longer key from hand-made data is upper-cased whole, by the full mapping.
    DisplayCase{u"ab"_s, 2, u"Shift+AB"_s},
    DisplayCase{u"ß"_s, 0, u"SS"_s},
    DisplayCase{QString(), 16, u"Ctrl+"_s}));

struct JsonCase
{
    const char *json;
    // Empty when the text must be refused as a whole; there is no partly filled binding.
    std::optional<KeyBinding> binding;
};

class KeyBindingJson : public testing::TestWithParam<JsonCase> {};

TEST_P(KeyBindingJson, DecodesOnlyAKeyTextAndAWholeNonNegativeNumber)
{
    const QJsonDocument document = QJsonDocument::fromJson(GetParam().json);
    // Guards the refusal rows: a typing error in the JSON would otherwise give an empty object,
    // which decodes to nullopt and passes for the wrong reason.
    ASSERT_TRUE(document.isObject()) << GetParam().json;
    EXPECT_EQ(KeyBinding::fromJson(document.object()), GetParam().binding) << GetParam().json;
}

// The upper bound is that of 64 unsigned bits, about 1.84e19: 1e19 is accepted and 2e19 refused.
// 9223372036854775807 must come back exactly, which a double could not do, as it would round to
// 9223372036854775808. Unknown members are ignored, but member names must match in case.
INSTANTIATE_TEST_SUITE_P(Rows, KeyBindingJson, testing::Values(
    JsonCase{R"({"key":"f","modifiers":18})", KeyBinding{u"f"_s, 18}},
    JsonCase{R"({"modifiers":0,"key":"","extra":[1]})", KeyBinding{QString(), 0}},
    JsonCase{R"({"key":"g","modifiers":9223372036854775807})", KeyBinding{u"g"_s, 9223372036854775807ULL}},
    JsonCase{R"({"key":"g","modifiers":1e19})", KeyBinding{u"g"_s, 10000000000000000000ULL}},
    JsonCase{R"({"key":"f"})", std::nullopt},
    JsonCase{R"({"modifiers":16})", std::nullopt},
    JsonCase{R"({"key":"f","modifiers":-1})", std::nullopt},
    JsonCase{R"({"key":"f","modifiers":1.5})", std::nullopt},
    JsonCase{R"({"key":"f","modifiers":"16"})", std::nullopt},
    JsonCase{R"({"key":70,"modifiers":16})", std::nullopt},
    JsonCase{R"({"key":"f","modifiers":null})", std::nullopt},
    JsonCase{R"({"key":"f","modifiers":2e19})", std::nullopt},
    JsonCase{R"({"Key":"f","Modifiers":16})", std::nullopt}));

TEST(KeyBindingJson, AnEncodedBindingDecodesToItself)
{
    // The last value is 2^64 - 2048, the largest double below 2^64. It does not fit a signed
    // 64-bit integer, so it tests the trip through a floating-point JSON number.
    for (const KeyBinding &binding : {KeyBinding{u"f"_s, 18}, KeyBinding{u"é"_s, 0}, KeyBinding{QString(), 30},
                                      KeyBinding{u"x"_s, 0xFFFFFFFFFFFFF800ULL}}) {
        const QByteArray bytes = QJsonDocument(binding.toJson()).toJson(QJsonDocument::Compact);
        EXPECT_EQ(KeyBinding::fromJson(QJsonDocument::fromJson(bytes).object()), binding) << bytes.constData();
    }
    // Fixes the written bytes as well, since a round trip alone would not notice renamed members.
    EXPECT_EQ(QJsonDocument(KeyBinding{u"f"_s, 18}.toJson()).toJson(QJsonDocument::Compact),
              R"({"key":"f","modifiers":18})");
}

TEST(KeyBinding, EqualityComparesKeysByCanonicalEquivalenceAndModifiersExactly)
{
    const QString composed = u"\u00e9"_s;
    const QString decomposed = u"e\u0301"_s;
    // One accented letter in two spellings is the same key, although the strings differ in length.
    EXPECT_EQ((KeyBinding{composed, 2}), (KeyBinding{decomposed, 2}));
    EXPECT_NE((KeyBinding{composed, 2}), (KeyBinding{decomposed, 18}));
    EXPECT_NE((KeyBinding{u"f"_s, 16}), (KeyBinding{u"f"_s, 18}));
    // Case is not folded: "f" and "F" are two keys even though both display as F.
    EXPECT_NE((KeyBinding{u"f"_s, 16}), (KeyBinding{u"F"_s, 16}));
}

TEST(KeyBinding, DefaultsAreShiftCommandLettersButSearchIsCommandF)
{
    QStringList shown;
    for (KeyBindingID id : allKeyBindingIDs())
        shown.append(KeyBinding::defaultFor(id).displayString());
    // Pull takes L because P belongs to push; no two of the defaults show alike.
    EXPECT_EQ(shown, (QStringList{u"Ctrl+F"_s, u"Ctrl+Shift+F"_s, u"Ctrl+Shift+L"_s, u"Ctrl+Shift+P"_s,
                                  u"Ctrl+Shift+N"_s, u"Ctrl+Shift+T"_s, u"Ctrl+Shift+S"_s, u"Ctrl+Shift+O"_s}));
}

struct SequenceCase
{
    QString key;
    quint64 modifiers;
    // An empty sequence means that the key cannot be turned into a shortcut.
    QKeySequence sequence;
};

class KeyBindingSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeyBindingSequence, MapsTheFirstCharacterAndTheFourModifiers)
{
    EXPECT_EQ(keySequence(KeyBinding{GetParam().key, GetParam().modifiers}), GetParam().sequence)
        << GetParam().key.toStdString() << " " << GetParam().modifiers;
}

// Key names are matched in exact case before the first character is tried: "Left" is the arrow
// key, while "left" falls back to L. Modifiers add up as in the display rows, so 24 is Ctrl+Alt
// and 10 is Alt+Shift. Without a usable key the modifiers are dropped too: an empty key with 16
// gives an empty sequence, though displayString() shows "Ctrl+".
INSTANTIATE_TEST_SUITE_P(Rows, KeyBindingSequence, testing::Values(
    SequenceCase{u"f"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_F)},
    SequenceCase{u"f"_s, 18, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
    SequenceCase{u"g"_s, 24, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G)},
    // The control bit is Meta: Ctrl already stands for the command bit.
    SequenceCase{u"k"_s, 4, QKeySequence(Qt::META | Qt::Key_K)},
    SequenceCase{u"p"_s, 30, QKeySequence(Qt::META | Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P)},
    SequenceCase{u"1"_s, 0, QKeySequence(Qt::Key_1)},
    SequenceCase{u"!"_s, 2, QKeySequence(Qt::SHIFT | Qt::Key_Exclam)},
    // Bits beyond the four, however large, are not read.
    SequenceCase{u"f"_s, 16 | 1 | 32 | 64 | (1ULL << 63), QKeySequence(Qt::CTRL | Qt::Key_F)},
    // Only the first user-perceived character counts.
    SequenceCase{u"fg"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_F)},
    SequenceCase{u"e\u0301x"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_Eacute)},
    SequenceCase{QString(), 16, QKeySequence()},
    SequenceCase{u"\U0001F600"_s, 16, QKeySequence()},
    SequenceCase{u"\u00df"_s, 16, QKeySequence()},
    // Keys without a character are kept by Qt's name for them.
    SequenceCase{u"F5"_s, 0, QKeySequence(Qt::Key_F5)},
    SequenceCase{u"F12"_s, 24, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)},
    SequenceCase{u"Left"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_Left)},
    SequenceCase{u"Down"_s, 10, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down)},
    SequenceCase{u"Del"_s, 2, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
    SequenceCase{u"Backspace"_s, 8, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
    // Not a name: the first character, as before.
    SequenceCase{u"F0"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_F)},
    SequenceCase{u"left"_s, 16, QKeySequence(Qt::CTRL | Qt::Key_L)}));

// A binding whose key is a name such as "Up" and not a character, with the text expected on
// screen.
struct NamedKeyCase
{
    KeyBinding binding;
    QString display;
};

class KeyBindingNamedKeys : public testing::TestWithParam<NamedKeyCase> {};

// A named key reads as Qt writes the shortcut in a menu.
TEST_P(KeyBindingNamedKeys, DisplayAsQtsShortcutText)
{
    EXPECT_EQ(GetParam().binding.displayString(), GetParam().display);
    // Holds the display to Qt's own rendering of the same binding. NativeText follows the
    // platform, so this agrees with the literal above only where Qt spells modifiers as words.
    EXPECT_EQ(GetParam().binding.displayString(), keySequence(GetParam().binding).toString(QKeySequence::NativeText));
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyBindingNamedKeys, testing::Values(
    NamedKeyCase{{u"F5"_s, 0}, u"F5"_s},
    NamedKeyCase{{u"F35"_s, 16}, u"Ctrl+F35"_s},
    NamedKeyCase{{u"Right"_s, 18}, u"Ctrl+Shift+Right"_s},
    NamedKeyCase{{u"Up"_s, 8}, u"Alt+Up"_s},
    NamedKeyCase{{u"Del"_s, 16}, u"Ctrl+Del"_s},
    NamedKeyCase{{u"Backspace"_s, 2}, u"Shift+Backspace"_s}));

} // namespace
