/*
 * Tests how a key press becomes a command's shortcut, first as a plain mapping from a Qt key event
 * to a capture, then through the whole settings tab. The fixture puts the tab in an active dialog
 * beside a line edit and an action, so a press that gets past the recorder shows as typed text, a
 * closed dialog or a fired action. A test starts a recording with a row's button, sends keys to
 * the focus widget, and reads the outcome in the store, the row's chip and the notice. The store
 * is built on preferences in a temporary folder, so a test starts from the defaults.
 */
#include "Views/Settings/KeyboardSettingsTab.h"

#include "Services/KeybindingStore.h"
#include "Services/Preferences.h"
#include "Views/Settings/KeyCaptureMonitor.h"
#include "Views/Settings/KeybindingChip.h"
#include "Views/Settings/KeybindingRow.h"

#include "support/KeyBindingPrinters.h"
#include "support/Screenshots.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, hence its place outside the anonymous
// namespace below. A failed comparison then shows the kind as a number, followed by the binding.
void PrintTo(const KeyCapture &capture, std::ostream *os)
{
    *os << int(capture.kind) << " ";
    // Picks the overload for the binding's own type, so this is no recursion.
    PrintTo(capture.binding, os);
}

namespace {

// --- Turning a key press into a binding

struct CaptureCase
{
    // A plain int, because the last row passes 0, which is no Qt::Key enumerator.
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyCapture expected;
};

// The two outcomes without a key: cancel ends a recording and ignore lets it go on, as the tab's
// tests below show.
const KeyCapture cancel{KeyCapture::Kind::cancel, {}};
const KeyCapture ignore{KeyCapture::Kind::ignore, {}};
// Modifiers are a sum of bits: Shift 2, Meta 4, Alt 8, Control 16. Ctrl+Shift is therefore 18 and
// all four together are 30.
KeyCapture captured(const QString &key, quint64 modifiers) { return {KeyCapture::Kind::captured, {key, modifiers}}; }

// Needs neither window nor store, since the mapping depends on nothing but its two arguments.
class CaptureKey : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureKey, MapsQtsKeyEventToABinding)
{
    // As the event filter sees it: Qt's own key event, with the text a keyboard would give.
    const QKeyEvent press(QEvent::KeyPress, GetParam().key, GetParam().modifiers);
    // The event's text is not passed on, so the character has to come from the key code: Key_F
    // with Shift must give "f" and 2, not "F".
    EXPECT_EQ(captureKey(press.key(), press.modifiers()), GetParam().expected);
}

// The rows pin the borders of the mapping. The keypad flag is dropped, so keypad 7 with Control is
// plain "7" and 16. Escape cancels even with modifiers held, while a modifier pressed alone,
// Return, Tab, an unknown key and code 0 are ignored.
INSTANTIATE_TEST_SUITE_P(Rows, CaptureKey, testing::Values(
    CaptureCase{Qt::Key_F, Qt::ShiftModifier, captured(u"f"_s, 2)},
    CaptureCase{Qt::Key_K, Qt::NoModifier, captured(u"k"_s, 0)},
    CaptureCase{Qt::Key_E, Qt::AltModifier, captured(u"e"_s, 8)},
    // Caps lock is no modifier in Qt and the code of a letter is always its capital.
    CaptureCase{Qt::Key_G, Qt::ControlModifier, captured(u"g"_s, 16)},
    // Shift+1 on a US layout: Qt reports the character Shift gives.
    CaptureCase{Qt::Key_Exclam, Qt::ShiftModifier, captured(u"!"_s, 2)},
    CaptureCase{Qt::Key_Q, Qt::ControlModifier, captured(u"q"_s, 16)},
    CaptureCase{Qt::Key_P, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                captured(u"p"_s, 30)},
    CaptureCase{Qt::Key_7, Qt::KeypadModifier | Qt::ControlModifier, captured(u"7"_s, 16)},
    CaptureCase{Qt::Key_Space, Qt::NoModifier, captured(u" "_s, 0)},
    CaptureCase{Qt::Key_Adiaeresis, Qt::ShiftModifier, captured(u"ä"_s, 2)},
    CaptureCase{Qt::Key_Escape, Qt::NoModifier, cancel},
    CaptureCase{Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier, cancel},
    // Function keys, arrows, Delete and Backspace are kept by name.
    CaptureCase{Qt::Key_Left, Qt::ControlModifier, captured(u"Left"_s, 16)},
    CaptureCase{Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier, captured(u"Up"_s, 10)},
    CaptureCase{Qt::Key_F5, Qt::NoModifier, captured(u"F5"_s, 0)},
    CaptureCase{Qt::Key_F12, Qt::ControlModifier, captured(u"F12"_s, 16)},
    CaptureCase{Qt::Key_Delete, Qt::ShiftModifier, captured(u"Del"_s, 2)},
    CaptureCase{Qt::Key_Backspace, Qt::AltModifier, captured(u"Backspace"_s, 8)},
    CaptureCase{Qt::Key_Shift, Qt::ShiftModifier, ignore},
    CaptureCase{Qt::Key_Control, Qt::ControlModifier, ignore},
    CaptureCase{Qt::Key_Return, Qt::NoModifier, ignore},
    CaptureCase{Qt::Key_Tab, Qt::NoModifier, ignore},
    CaptureCase{Qt::Key_unknown, Qt::NoModifier, ignore},
    CaptureCase{0, Qt::ControlModifier, ignore}));

// Compares with Qt's native text instead of fixed strings, so the chip and the menu have to agree
// on whatever platform the test runs.
TEST(KeyBindingDisplay, EveryDefaultReadsAsTheMenuShowsItsShortcut)
{
    for (KeyBindingID id : allKeyBindingIDs()) {
        const KeyBinding binding = KeyBinding::defaultFor(id);
        EXPECT_EQ(binding.displayString(), keySequence(binding).toString(QKeySequence::NativeText)) << rawValue(id).toStdString();
    }
    // Qt's own order of the four modifiers.
    const KeyBinding all{u"p"_s, 30};
    EXPECT_EQ(all.displayString(), keySequence(all).toString(QKeySequence::NativeText));
}

// --- The tab

// The tab in a dialog with a line edit and a Ctrl+Q action: Escape or Return would close the
// dialog, and a shortcut would fire the action, if a press got past the recorder.
class KeyboardSettingsTabTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QDialog>();
        auto *column = new QVBoxLayout(window.get());
        // Raw pointers are enough: adding the tab and the field to the layout makes them children
        // of the dialog, which deletes them.
        tab = new KeyboardSettingsTab(&store);
        field = new QLineEdit;
        column->addWidget(tab);
        column->addWidget(field);
        quit = new QAction(u"Quit"_s, window.get());
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // A shortcut answers only when its action belongs to a widget, so without this line Ctrl+Q
        // would do nothing and the tests on it would prove nothing.
        window->addAction(quit);
        window->resize(620, 560);
        window->show();
        // QApplication::focusWidget() is null until a window is active, and key() would then type
        // into the dialog instead of the field. A failed ASSERT in SetUp also keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
    }

    KeybindingRow *row(KeyBindingID id) const { return tab->row(id); }
    QString chipText(KeyBindingID id) const { return row(id)->chip()->text(); }

    // A click focuses the button; the keys that follow are typed into the field.
    void press(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        field->setFocus();
    }
    // The same button starts and cancels, so calling this for a row that is already recording ends
    // the recording.
    void record(KeyBindingID id) { press(row(id)->recordButton()); }
    // A key press where the user types: into the focus widget of the active window.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Looked up again for each press, because a press may itself move the focus. With no focus
        // widget, the dialog gets the key.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    // Checks all the rows, not just the given one, so a second row left recording is noticed. An
    // empty optional equals no id, so std::nullopt demands that the whole tab be idle and that
    // each chip show what the store holds.
    void expectRecording(std::optional<KeyBindingID> id)
    {
        EXPECT_EQ(tab->recordingID(), id);
        for (KeyBindingID each : allKeyBindingIDs()) {
            const bool recording = id == each;
            const QString name = u"keybinding.row."_s + rawValue(each);
            EXPECT_EQ(row(each)->isRecording(), recording) << rawValue(each).toStdString();
            // The button's object name changes with its state, from ".record" to ".cancel". A
            // lookup by name therefore has to know whether the row is recording.
            EXPECT_EQ(row(each)->recordButton()->objectName(), name + (recording ? u".cancel"_s : u".record"_s));
            EXPECT_EQ(row(each)->recordButton()->text(), recording ? u"Cancel"_s : u"Record"_s);
            EXPECT_EQ(row(each)->chip()->isRecording(), recording);
            if (recording)
                EXPECT_EQ(chipText(each), u"Press keys…"_s);
            else
                EXPECT_EQ(chipText(each), store.binding(each).displayString()) << rawValue(each).toStdString();
        }
    }

    // The order of these members matters, as they are destroyed from the bottom up: the window,
    // with the tab in it, goes before the store the tab points to, and the store before the
    // preferences and their folder.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    KeybindingStore store{preferences};
    std::unique_ptr<QDialog> window;
    // Owned by the dialog. A test that deletes the tab itself has to clear this pointer.
    KeyboardSettingsTab *tab = nullptr;
    QLineEdit *field = nullptr;
    QAction *quit = nullptr;
};

TEST_F(KeyboardSettingsTabTest, ListsTheEightCommandsWithTheirShortcutsAndControls)
{
    const auto rows = tab->findChildren<KeybindingRow *>();
    // The loop over positions below indexes the commands by this count, so a wrong count has to
    // end the test here.
    ASSERT_EQ(rows.size(), 8);
    QStringList titles;
    for (KeyBindingID id : allKeyBindingIDs()) {
        const QString name = u"keybinding.row."_s + rawValue(id);
        KeybindingRow *found = tab->findChild<KeybindingRow *>(name);
        // The lines below dereference the row, so a missing one must stop the test.
        ASSERT_NE(found, nullptr) << name.toStdString();
        EXPECT_EQ(found, row(id));
        titles.append(found->findChild<QLabel *>(name + u".title"_s)->text());
        EXPECT_EQ(found->findChild<QLabel *>(name + u".display"_s)->text(), KeyBinding::defaultFor(id).displayString());
        EXPECT_EQ(found->findChild<QPushButton *>(name + u".record"_s)->text(), u"Record"_s);
        EXPECT_EQ(found->findChild<QPushButton *>(name + u".reset"_s)->text(), u"Reset"_s);
    }
    EXPECT_EQ(titles, (QStringList{u"Search Git History"_s, u"Fetch"_s, u"Pull"_s, u"Push"_s, u"New Branch"_s,
                                   u"New Tag"_s, u"Stash Changes"_s, u"Open Repository"_s}));
    // Rows top to bottom in that order, Reset All below them.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_LT(row(allKeyBindingIDs()[i - 1])->mapTo(tab, QPoint()).y(), row(allKeyBindingIDs()[i])->mapTo(tab, QPoint()).y());
    QPushButton *resetAll = tab->findChild<QPushButton *>(u"keybinding.reset-all"_s);
    ASSERT_NE(resetAll, nullptr);
    EXPECT_EQ(resetAll->text(), u"Reset All"_s);
    EXPECT_GT(resetAll->mapTo(tab, QPoint()).y(), row(KeyBindingID::openRepository)->mapTo(tab, QPoint()).y());
    expectRecording(std::nullopt);
}

// The field acts as a witness: it takes "a" before the recording, nothing during it, and "b" after
// it, ending as "ab".
TEST_F(KeyboardSettingsTabTest, ARecordedKeyIsStoredShownAndEndsRecording)
{
    // Before recording, keys go where they always go.
    key(Qt::Key_A);
    EXPECT_EQ(field->text(), u"a"_s);

    record(KeyBindingID::fetch);
    expectRecording(KeyBindingID::fetch);
    // While recording, the prompt in the chip takes the highlight colour of the row's palette.
    EXPECT_EQ(row(KeyBindingID::fetch)->chip()->textColor(), row(KeyBindingID::fetch)->palette().color(QPalette::Highlight));
    key(Qt::Key_F, Qt::ShiftModifier);

    EXPECT_EQ(store.binding(KeyBindingID::fetch), (KeyBinding{u"f"_s, 2}));
    EXPECT_EQ(chipText(KeyBindingID::fetch), u"Shift+F"_s);
    expectRecording(std::nullopt);
    // Still the "a" from before: the recorded Shift+F must not be typed as well.
    EXPECT_EQ(field->text(), u"a"_s);

    // Recording has ended: the next key types again.
    key(Qt::Key_B);
    EXPECT_EQ(field->text(), u"ab"_s);
    EXPECT_EQ(store.binding(KeyBindingID::fetch), (KeyBinding{u"f"_s, 2}));
}

// A shortcut in use is neither run nor taken: two actions with one shortcut would make Qt run
// neither.
TEST_F(KeyboardSettingsTabTest, AShortcutInUseIsNeitherRunNorTaken)
{
    QSignalSpy triggered(quit, &QAction::triggered);
    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(triggered.count(), 1); // the action answers Ctrl+Q when nothing records

    // Ctrl+Q now goes to the recorder. It is refused, yet the recording ends and Push keeps its
    // default, so the user has to press Record again to try another key.
    record(KeyBindingID::push);
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(store.binding(KeyBindingID::push), KeyBinding::defaultFor(KeyBindingID::push));
    EXPECT_EQ(chipText(KeyBindingID::push), u"Ctrl+Shift+P"_s);
    EXPECT_EQ(tab->notice()->text(), u"Ctrl+Q is already the shortcut of Quit; choose another."_s);
    expectRecording(std::nullopt);
}

// Two ways to leave a binding alone: a key without a capture keeps the recording running and shows
// no notice, while Escape ends it and says so. In both cases the press must stop at the recorder.
TEST_F(KeyboardSettingsTabTest, EscapeAndKeysWithoutACharacterChangeNothingAndGoNoFurther)
{
    record(KeyBindingID::pull);
    for (Qt::Key ignored : {Qt::Key_Shift, Qt::Key_Return, Qt::Key_Tab})
        key(ignored);
    expectRecording(KeyBindingID::pull);
    EXPECT_TRUE(window->isVisible()); // Return would have accepted the dialog
    EXPECT_EQ(QApplication::focusWidget(), field); // Tab would have moved the focus
    EXPECT_TRUE(tab->notice()->isHidden());

    key(Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
    expectRecording(std::nullopt);
    EXPECT_EQ(store.binding(KeyBindingID::pull), KeyBinding::defaultFor(KeyBindingID::pull));
    EXPECT_TRUE(window->isVisible()); // Escape would have rejected the dialog
    EXPECT_EQ(field->text(), QString());
    // It says so.
    EXPECT_FALSE(tab->notice()->isHidden());
    EXPECT_EQ(tab->notice()->text(), u"Recording cancelled: the shortcut is unchanged."_s);

    // The next recording starts without it.
    record(KeyBindingID::pull);
    EXPECT_TRUE(tab->notice()->isHidden());
    key(Qt::Key_Escape);
    expectRecording(std::nullopt);
    EXPECT_TRUE(window->isVisible());
}

// One press with its stored form and its shown form: Ctrl+Shift+F9 is stored as "F9" with 18,
// which is 16 for Control plus 2 for Shift, and shown as "Ctrl+Shift+F9".
struct NamedKeyRecording
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KeyBinding binding;
    QString chip;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one of the tab's fixture.
class KeyboardSettingsNamedKeys : public KeyboardSettingsTabTest, public testing::WithParamInterface<NamedKeyRecording>
{
};

// Function keys, arrows, Delete and Backspace are recorded, with or without modifiers, and the
// menu takes them as shortcuts.
TEST_P(KeyboardSettingsNamedKeys, AreRecordedAndBecomeShortcuts)
{
    // This local hides the fixture's row() method, so the body reaches the row through record()
    // and chipText().
    const NamedKeyRecording &row = GetParam();
    record(KeyBindingID::fetch);
    key(row.key, row.modifiers);
    EXPECT_EQ(store.binding(KeyBindingID::fetch), row.binding);
    EXPECT_EQ(chipText(KeyBindingID::fetch), row.chip);
    // Closes the circle: the name kept in the store, such as "Left", must turn back into the very
    // key and modifiers that were pressed.
    EXPECT_EQ(store.shortcut(KeyBindingID::fetch), QKeySequence(QKeyCombination(row.modifiers, row.key)));
    expectRecording(std::nullopt);
    EXPECT_EQ(field->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyboardSettingsNamedKeys, testing::Values(
    NamedKeyRecording{Qt::Key_F5, Qt::NoModifier, {u"F5"_s, 0}, u"F5"_s},
    NamedKeyRecording{Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier, {u"F9"_s, 18}, u"Ctrl+Shift+F9"_s},
    NamedKeyRecording{Qt::Key_Left, Qt::AltModifier, {u"Left"_s, 8}, u"Alt+Left"_s},
    NamedKeyRecording{Qt::Key_Down, Qt::ControlModifier, {u"Down"_s, 16}, u"Ctrl+Down"_s},
    NamedKeyRecording{Qt::Key_Delete, Qt::ControlModifier, {u"Del"_s, 16}, u"Ctrl+Del"_s},
    NamedKeyRecording{Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier, {u"Backspace"_s, 24},
                      u"Ctrl+Alt+Backspace"_s}));

TEST_F(KeyboardSettingsTabTest, CancelAndRecordingAnotherRowEndWithoutChangingTheBinding)
{
    record(KeyBindingID::pull);
    press(row(KeyBindingID::pull)->recordButton());
    expectRecording(std::nullopt);

    record(KeyBindingID::pull);
    // No cancel in between: starting Push is what ends the recording of Pull.
    record(KeyBindingID::push);
    expectRecording(KeyBindingID::push);
    // Goes to Push alone, as "u" with 8 for Alt. Pull must still have its default afterwards.
    key(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(store.binding(KeyBindingID::pull), KeyBinding::defaultFor(KeyBindingID::pull));
    EXPECT_EQ(store.binding(KeyBindingID::push), (KeyBinding{u"u"_s, 8}));
    expectRecording(std::nullopt);
    EXPECT_EQ(field->text(), QString());
}

TEST_F(KeyboardSettingsTabTest, ResetsRestoreDefaultsAndLeaveARecordingRowRecording)
{
    store.rebind(KeyBindingID::newTag, {u"x"_s, 0});
    store.rebind(KeyBindingID::stashChanges, {u"y"_s, 8});
    EXPECT_EQ(chipText(KeyBindingID::newTag), u"X"_s);

    record(KeyBindingID::newTag);
    // The binding changes underneath a running recording. expectRecording() then checks that the
    // chip still shows the prompt and not the default just restored.
    press(row(KeyBindingID::newTag)->resetButton());
    EXPECT_EQ(store.binding(KeyBindingID::newTag), KeyBinding::defaultFor(KeyBindingID::newTag));
    expectRecording(KeyBindingID::newTag);

    press(tab->resetAllButton());
    EXPECT_EQ(store.binding(KeyBindingID::stashChanges), KeyBinding::defaultFor(KeyBindingID::stashChanges));
    expectRecording(KeyBindingID::newTag);

    // Reset on a row that does not record, at its default already, still resets.
    press(row(KeyBindingID::fetch)->resetButton());
    expectRecording(KeyBindingID::newTag);

    // Proves that the recording is still live after three resets: Ctrl+T ends up in the row where
    // it began, as "t" with 16.
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(store.binding(KeyBindingID::newTag), (KeyBinding{u"t"_s, 16}));
    expectRecording(std::nullopt);
}

struct TakenCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString notice;

    // A friend found through its argument. It makes GoogleTest print the row's name rather than
    // its raw bytes.
    friend void PrintTo(const TakenCase &row, std::ostream *os) { *os << row.name; }
};

class KeyboardSettingsTaken : public KeyboardSettingsTabTest, public testing::WithParamInterface<TakenCase> {};

// A shortcut another command answers to is refused, naming that command; the recording row keeps
// its own.
TEST_P(KeyboardSettingsTaken, IsRefusedWithTheOtherCommandsName)
{
    record(KeyBindingID::fetch);
    key(GetParam().key, GetParam().modifiers);
    EXPECT_EQ(store.binding(KeyBindingID::fetch), KeyBinding::defaultFor(KeyBindingID::fetch));
    EXPECT_EQ(chipText(KeyBindingID::fetch), u"Ctrl+Shift+F"_s);
    EXPECT_FALSE(tab->notice()->isHidden());
    EXPECT_EQ(tab->notice()->text(), GetParam().notice);
    expectRecording(std::nullopt);
}

// Push and Search Git History are rows of the tab, and Quit is an action of the fixture's dialog.
// Settings is neither, so a refusal must not depend on the listed commands and the window's
// actions alone.
INSTANTIATE_TEST_SUITE_P(Rows, KeyboardSettingsTaken, testing::Values(
    TakenCase{"push", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier,
              u"Ctrl+Shift+P is already the shortcut of Push; choose another."_s},
    TakenCase{"searchHistory", Qt::Key_F, Qt::ControlModifier,
              u"Ctrl+F is already the shortcut of Search Git History; choose another."_s},
    TakenCase{"quit", Qt::Key_Q, Qt::ControlModifier, u"Ctrl+Q is already the shortcut of Quit; choose another."_s},
    TakenCase{"settings", Qt::Key_Comma, Qt::ControlModifier,
              u"Ctrl+, is already the shortcut of Settings; choose another."_s}));

// Reset to a default that another command has taken meanwhile is refused the same way.
TEST_F(KeyboardSettingsTabTest, AResetToATakenDefaultIsRefused)
{
    // Moving Pull to Ctrl+J frees its default, Ctrl+Shift+L, which Push then records as "l" with
    // 16 + 2 = 18. Without this step the recording would be refused.
    store.rebind(KeyBindingID::pull, {u"j"_s, 16});
    record(KeyBindingID::push);
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(store.binding(KeyBindingID::push), (KeyBinding{u"l"_s, 18}));

    // Pull's default now belongs to Push, so the reset must leave Pull at Ctrl+J and name Push in
    // the notice.
    press(row(KeyBindingID::pull)->resetButton());
    EXPECT_EQ(store.binding(KeyBindingID::pull), (KeyBinding{u"j"_s, 16}));
    EXPECT_EQ(tab->notice()->text(), u"Ctrl+Shift+L is already the shortcut of Push; choose another."_s);

    // Reset All gives every command its own default again.
    press(tab->resetAllButton());
    // Resetting Pull alone was refused, but resetting all must not trip over the same clash, since
    // Push gives Ctrl+Shift+L up in the same step. The old notice goes too.
    EXPECT_EQ(store.binding(KeyBindingID::pull), KeyBinding::defaultFor(KeyBindingID::pull));
    EXPECT_EQ(store.binding(KeyBindingID::push), KeyBinding::defaultFor(KeyBindingID::push));
    EXPECT_TRUE(tab->notice()->isHidden());
}

TEST_F(KeyboardSettingsTabTest, KeysOfAnotherWindowAreRecordedToo)
{
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    other.show();
    record(KeyBindingID::newBranch);
    // Sent straight to a field in another top-level window. The recorder takes it all the same, as
    // "b" with 16 + 8 = 24, and the field stays empty.
    QTest::keyClick(otherField, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(store.binding(KeyBindingID::newBranch), (KeyBinding{u"b"_s, 24}));
    EXPECT_EQ(otherField->text(), QString());
}

// A recording reaches beyond its own window, so one that outlived the window would go on
// swallowing keys typed elsewhere in the application.
TEST_F(KeyboardSettingsTabTest, ClosingTheWindowWhileRecordingGivesTheKeysBack)
{
    record(KeyBindingID::fetch);
    window->close();
    EXPECT_EQ(tab->recordingID(), std::nullopt);

    QLineEdit elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    QTest::keyClick(&elsewhere, Qt::Key_K);
    EXPECT_EQ(elsewhere.text(), u"k"_s);
    EXPECT_EQ(store.binding(KeyBindingID::fetch), KeyBinding::defaultFor(KeyBindingID::fetch));

    // Shown again, it starts idle.
    window->show();
    expectRecording(std::nullopt);
}

TEST_F(KeyboardSettingsTabTest, DestroyingTheTabWhileRecordingGivesTheKeysBack)
{
    record(KeyBindingID::fetch);
    // Deleting a child takes it out of its parent, so the dialog will not delete the tab a second
    // time.
    delete tab;
    tab = nullptr;
    // If anything of the recorder were left behind, this press would reach it instead of the
    // field.
    QTest::keyClick(field, Qt::Key_K);
    EXPECT_EQ(field->text(), u"k"_s);
    EXPECT_EQ(store.binding(KeyBindingID::fetch), KeyBinding::defaultFor(KeyBindingID::fetch));
}

TEST_F(KeyboardSettingsTabTest, AChangeMadeElsewhereShowsAtOnce)
{
    // Made on the store directly, past the tab, so the chip can follow only if the tab listens to
    // the store. The 4 is Meta.
    store.rebind(KeyBindingID::openRepository, {u"o"_s, 4});
    EXPECT_EQ(chipText(KeyBindingID::openRepository), u"Meta+O"_s);
    store.resetAll();
    // Also compares each chip with the store, which is how the effect of resetAll() on the rows is
    // checked.
    expectRecording(std::nullopt);
}

// Works without the fixture, as click() needs neither focus nor an active window. The picture
// holds a changed binding and a recording row together.
TEST(KeyboardSettingsTab, RendersItsRowsLightAndDark)
{
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"Tovik.ini"_s));
    KeybindingStore store(preferences);
    store.rebind(KeyBindingID::pull, {u"l"_s, 24});
    KeyboardSettingsTab tab(&store);
    tab.row(KeyBindingID::push)->recordButton()->click();
    saveLightAndDarkScreenshots(tab, u"keyboard-settings-tab"_s, QSize(560, 520));
    EXPECT_EQ(tab.row(KeyBindingID::pull)->chip()->text(), u"Ctrl+Alt+L"_s);
}

// The notice of a refused shortcut under the rows, light and dark.
TEST_F(KeyboardSettingsTabTest, RendersARefusedShortcutsNoticeLightAndDark)
{
    record(KeyBindingID::newTag);
    key(Qt::Key_Comma, Qt::ControlModifier);
    saveLightAndDarkScreenshots(*tab, u"keyboard-settings-tab-refused"_s, QSize(560, 520));
    // Asks about visibility relative to the tab, so the answer does not depend on whether the
    // window around it is showing.
    EXPECT_TRUE(tab->notice()->isVisibleTo(tab));
    EXPECT_EQ(tab->notice()->text(), u"Ctrl+, is already the shortcut of Settings; choose another."_s);
}

} // namespace
