/*
 * Checks how key bindings are read from preferences, changed, written back and turned into
 * shortcuts. The fixture supplies a temporary preferences file, a recording analytics client and a
 * log sink. Table rows put a raw value under the store's key and build a store over it; the other
 * store tests call rebind or reset and then look at the bindings, the change signal, the log, the
 * usage signals or the file. Two plain tests at the end cover the command titles and the reading
 * of byte arrays.
 */
#include "Services/KeybindingStore.h"

#include "Services/KeyBindingTitle.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include "support/KeyBindingPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class KeybindingStoreTest : public testing::Test
{
protected:
    // Analytics is set up through free functions, not through the store, so a test installs its
    // client here and TearDown removes it. The log is emptied last so that lines written during
    // setup don't count.
    void SetUp() override
    {
        initializeUsageAnalytics(u"test"_s, usage);
        log.clear();
    }
    void TearDown() override { resetUsageAnalyticsForTesting(); }

    // Takes a QVariant because the stored type matters too: the same JSON kept as a string is not
    // read.
    void store(const QVariant &value) { preferences.setValue(KeybindingStore::preferencesKey, value); }

    QMap<KeyBindingID, KeyBinding> bindings(const KeybindingStore &keys) const
    {
        QMap<KeyBindingID, KeyBinding> all;
        for (KeyBindingID id : allKeyBindingIDs())
            all.insert(id, keys.binding(id));
        return all;
    }

    static QMap<KeyBindingID, KeyBinding> defaults()
    {
        QMap<KeyBindingID, KeyBinding> all;
        for (KeyBindingID id : allKeyBindingIDs())
            all.insert(id, KeyBinding::defaultFor(id));
        return all;
    }

    // What a fresh read of the file finds.
    QJsonObject storedObject() const
    {
        Preferences reread(preferences.filePath());
        const std::optional<QByteArray> bytes = reread.bytes(KeybindingStore::preferencesKey);
        EXPECT_TRUE(bytes.has_value());
        // A missing value has already failed the expectation above; the empty array parses to an
        // empty object, so the test goes on without dereferencing an empty optional.
        return QJsonDocument::fromJson(bytes.value_or(QByteArray())).object();
    }

    // Declared first because the preferences path is built from it, and destroyed last, so the
    // folder outlives the preferences that use it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    // Shared with the analytics code, so the recorded signals can still be read after analytics is
    // reset.
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    RecordingLogSink log;
};

struct StoredCase
{
    const char *name;
    QVariant value;
    QMap<KeyBindingID, KeyBinding> changed; // over the defaults
};

void PrintTo(const StoredCase &row, std::ostream *os) { *os << row.name; }

class KeybindingStoreStored : public KeybindingStoreTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(KeybindingStoreStored, ReadsTheStoredBindingsOverTheDefaultsAndWritesNothing)
{
    if (GetParam().value.isValid())
        store(GetParam().value);
    const KeybindingStore keys(preferences);
    QMap<KeyBindingID, KeyBinding> expected = defaults();
    // Inserting a map overwrites equal keys, so the row's bindings replace their defaults and the
    // rest stay.
    expected.insert(GetParam().changed);
    EXPECT_EQ(bindings(keys), expected);
    // Building the store must not rewrite the value, even one it refuses. bytes() answers only for
    // a byte array, so the absent and text rows expect nullopt.
    EXPECT_EQ(preferences.bytes(KeybindingStore::preferencesKey),
              GetParam().value.typeId() == QMetaType::QByteArray ? std::optional(GetParam().value.toByteArray())
                                                                 : std::nullopt);
    EXPECT_TRUE(log.lines(u"app"_s).isEmpty());
}

// 24 is 16 + 8; the shortcut test below turns this same binding into Ctrl+Alt+G.
const QMap<KeyBindingID, KeyBinding> fetchIsCtrlAltG{{KeyBindingID::fetch, {u"g"_s, 24}}};

// A stored value counts as a whole or not at all. In oneMemberWithoutModifiers the fetch entry is
// sound, yet pull lacks its modifiers, so fetch falls back to its default as well. An unknown name
// is ignored only while its entry is well formed: refresh with 16 does no harm, refresh with -1
// discards everything. Well-formed entries are not judged further, so an empty key, the key "ab"
// and modifiers of 64 are kept.
INSTANTIATE_TEST_SUITE_P(Rows, KeybindingStoreStored, testing::Values(
    StoredCase{"nothing", QVariant(), {}},
    StoredCase{"onlyFetch", QByteArray(R"({"fetch":{"key":"g","modifiers":24}})"), fetchIsCtrlAltG},
    StoredCase{"unknownMemberIgnored",
               QByteArray(R"({"fetch":{"key":"g","modifiers":24},"refresh":{"key":"r","modifiers":16}})"),
               fetchIsCtrlAltG},
    StoredCase{"allEightKeptAsStored",
               QByteArray(R"({"searchHistory":{"key":"","modifiers":0},"fetch":{"key":"ab","modifiers":1},)"
                          R"("pull":{"key":"1","modifiers":2},"push":{"key":"p","modifiers":4},)"
                          R"("newBranch":{"key":"n","modifiers":8},"newTag":{"key":"t","modifiers":16},)"
                          R"("stashChanges":{"key":"s","modifiers":30},"openRepository":{"key":"o","modifiers":64}})"),
               {{KeyBindingID::searchHistory, {QString(), 0}}, {KeyBindingID::fetch, {u"ab"_s, 1}},
                {KeyBindingID::pull, {u"1"_s, 2}}, {KeyBindingID::push, {u"p"_s, 4}},
                {KeyBindingID::newBranch, {u"n"_s, 8}}, {KeyBindingID::newTag, {u"t"_s, 16}},
                {KeyBindingID::stashChanges, {u"s"_s, 30}}, {KeyBindingID::openRepository, {u"o"_s, 64}}}},
    StoredCase{"oneMemberWithoutModifiers",
               QByteArray(R"({"fetch":{"key":"g","modifiers":24},"pull":{"key":"l"}})"), {}},
    StoredCase{"badUnknownMember",
               QByteArray(R"({"fetch":{"key":"g","modifiers":24},"refresh":{"key":"r","modifiers":-1}})"), {}},
    StoredCase{"negativeModifiers", QByteArray(R"({"fetch":{"key":"g","modifiers":-1}})"), {}},
    StoredCase{"notAnObject", QByteArray(R"([{"key":"g","modifiers":24}])"), {}},
    StoredCase{"notJson", QByteArray("fetch=g"), {}},
    StoredCase{"textNotBytes", QString(u"{\"fetch\":{\"key\":\"g\",\"modifiers\":24}}"_s), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeybindingStoreTest, StoredBindingsSurviveTheFile)
{
    {
        KeybindingStore keys(preferences);
        keys.rebind(KeyBindingID::push, {u"u"_s, 24});
        // Pushes the change out to the file before a second Preferences opens it.
        preferences.sync();
    }
    Preferences reread(preferences.filePath());
    const KeybindingStore keys(reread);
    EXPECT_EQ(keys.binding(KeyBindingID::push), (KeyBinding{u"u"_s, 24}));
    EXPECT_EQ(keys.binding(KeyBindingID::pull), KeyBinding::defaultFor(KeyBindingID::pull));
}

TEST_F(KeybindingStoreTest, RebindLogsSignalsWritesAllEightAndNotifies)
{
    KeybindingStore keys(preferences);
    QSignalSpy changed(&keys, &KeybindingStore::bindingsChanged);
    // The store checks nothing: search's own shortcut is taken as it is.
    keys.rebind(KeyBindingID::fetch, {u"f"_s, 16});
    preferences.sync();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(keys.binding(KeyBindingID::fetch), keys.binding(KeyBindingID::searchHistory));
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info),
              QStringList{u"op=settings.keybinding.rebound bindingId=fetch"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"settings.keybinding.rebound {bindingId=fetch}"_s});

    const QJsonObject stored = storedObject();
    QStringList names = stored.keys();
    names.sort();
    QStringList raws;
    for (KeyBindingID id : allKeyBindingIDs())
        raws.append(rawValue(id));
    raws.sort();
    EXPECT_EQ(names, raws);
    EXPECT_EQ(KeyBinding::fromJson(stored.value(u"fetch"_s)), (KeyBinding{u"f"_s, 16}));
    EXPECT_EQ(KeyBinding::fromJson(stored.value(u"searchHistory"_s)), (KeyBinding{u"f"_s, 16}));
    // Pull was not rebound, yet it is in the file with its default, since one change writes the
    // full set.
    EXPECT_EQ(KeyBinding::fromJson(stored.value(u"pull"_s)), (KeyBinding{u"l"_s, 18}));
}

TEST_F(KeybindingStoreTest, ResetRestoresTheDefaultEvenWhenItIsAlreadyTheDefault)
{
    KeybindingStore keys(preferences);
    keys.rebind(KeyBindingID::pull, {u"x"_s, 8});
    QSignalSpy changed(&keys, &KeybindingStore::bindingsChanged);
    // Drops the line from the rebind above. The usage client is not cleared, which is why its list
    // is read from index 1 below.
    log.clear();
    keys.reset(KeyBindingID::pull);
    // The second reset has nothing left to change but still logs, signals and notifies, hence the
    // twos expected below.
    keys.reset(KeyBindingID::pull);

    EXPECT_EQ(keys.binding(KeyBindingID::pull), (KeyBinding{u"l"_s, 18}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info),
              QStringList(2, u"op=settings.keybinding.reset bindingId=pull"_s));
    EXPECT_EQ(usageSignalTexts(*usage).mid(1), QStringList(2, u"settings.keybinding.reset {bindingId=pull}"_s));
    EXPECT_EQ(KeyBinding::fromJson(storedObject().value(u"pull"_s)), (KeyBinding{u"l"_s, 18}));
}

TEST_F(KeybindingStoreTest, ResetAllRestoresEveryDefaultAndCountsEight)
{
    store(QByteArray(R"({"fetch":{"key":"g","modifiers":24},"newTag":{"key":"","modifiers":0}})"));
    KeybindingStore keys(preferences);
    QSignalSpy changed(&keys, &KeybindingStore::bindingsChanged);
    keys.resetAll();
    keys.resetAll();

    EXPECT_EQ(bindings(keys), defaults());
    // resetAll notifies once per call, not once per binding: two calls give 2, not 16. The logged
    // count is the number of bindings, not of changes, so the second call reports 8 as well.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info),
              QStringList(2, u"op=settings.keybinding.resetAll count=8"_s));
    EXPECT_EQ(usageSignalTexts(*usage), QStringList(2, u"settings.keybinding.resetAll {count=8}"_s));
    const QJsonObject stored = storedObject();
    EXPECT_EQ(stored.size(), 8);
    for (KeyBindingID id : allKeyBindingIDs())
        EXPECT_EQ(KeyBinding::fromJson(stored.value(rawValue(id))), KeyBinding::defaultFor(id)) << rawValue(id).toStdString();
}

TEST_F(KeybindingStoreTest, NoSignalIsSentWhenUsageAnalyticsAreOff)
{
    // Undoes the setup's initialization. The rebind must still take effect; only the usage signal
    // is dropped.
    resetUsageAnalyticsForTesting();
    KeybindingStore keys(preferences);
    keys.rebind(KeyBindingID::newTag, {u"t"_s, 2});
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_EQ(keys.binding(KeyBindingID::newTag), (KeyBinding{u"t"_s, 2}));
}

TEST_F(KeybindingStoreTest, ShortcutFollowsTheBindingAndAnEmptyKeyGivesNone)
{
    KeybindingStore keys(preferences);
    EXPECT_EQ(keys.shortcut(KeyBindingID::fetch), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    keys.rebind(KeyBindingID::fetch, {u"g"_s, 24});
    EXPECT_EQ(keys.shortcut(KeyBindingID::fetch), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    // The modifiers stay at 24, but without a key the sequence comes out empty.
    keys.rebind(KeyBindingID::fetch, {QString(), 24});
    EXPECT_TRUE(keys.shortcut(KeyBindingID::fetch).isEmpty());
}

TEST(KeyBindingTitle, NamesEveryCommandWithoutAnEllipsis)
{
    QStringList titles;
    for (KeyBindingID id : allKeyBindingIDs())
        titles.append(keyBindingTitle(id));
    // Compares order as well as wording, so this also pins down the order in which
    // allKeyBindingIDs() lists the commands.
    EXPECT_EQ(titles, (QStringList{u"Search Git History"_s, u"Fetch"_s, u"Pull"_s, u"Push"_s, u"New Branch"_s,
                                   u"New Tag"_s, u"Stash Changes"_s, u"Open Repository"_s}));
}

TEST(PreferencesBytes, AnswersOnlyForAStoredByteArray)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Tovik.ini"_s);
    {
        Preferences preferences(path);
        preferences.setValue(u"bytes"_s, QByteArray("{\"a\":1}"));
        // Same characters as the value above but stored as a string, so bytes() must give nullopt,
        // both now and after the file is reread.
        preferences.setValue(u"text"_s, u"{\"a\":1}"_s);
        EXPECT_EQ(preferences.bytes(u"bytes"_s), QByteArray("{\"a\":1}"));
        EXPECT_EQ(preferences.bytes(u"text"_s), std::nullopt);
        EXPECT_EQ(preferences.bytes(u"missing"_s), std::nullopt);
        preferences.sync();
    }
    const Preferences reread(path);
    EXPECT_EQ(reread.bytes(u"bytes"_s), QByteArray("{\"a\":1}"));
    EXPECT_EQ(reread.bytes(u"text"_s), std::nullopt);
}

} // namespace
