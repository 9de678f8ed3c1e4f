/*
 * Drives the whole settings window over its real view models, with fakes for git's configuration,
 * the key lists, the git prober, the file chooser and the clock. A test prepares the fake
 * configuration, shows the window, waits until it is no longer busy, edits a model or a field and
 * presses Cancel, Apply or OK. The outcome is read from the recorded git calls, the toasts, the
 * preferences and the theme engine. Showing the window loads the models afresh and takes a
 * snapshot of the theme, which Cancel goes back to and a save renews or drops. Loads and writes
 * finish after the call that starts them, so expectations on their results come after settle().
 */
#include "Views/Settings/SettingsView.h"

#include "Models/GitServiceError.h"
#include "Models/TovikTheme.h"
#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/ProcessGitBinaryProber.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "ViewModels/GitSettingsViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/ToastOverlay.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Settings/GitSettingsTab.h"
#include "Views/Settings/SettingsPathRow.h"

#include "support/EventLoop.h"
#include "support/FakeFileChooser.h"
#include "support/FakeGitBinaryProber.h"
#include "support/FakeGitConfig.h"
#include "support/FakeSigningKeyService.h"
#include "support/Gate.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The address inside this user ID is what the identity check compares with user.email.
const SigningKeyEntry annKey{u"3AA5C34371567BD2"_s, u"Ann Example <ann@example.org>"_s, u"3AA5C34371567BD2"_s,
                             SigningFormat::gpg, std::nullopt};

// A toast cut down to its message and type, so that whole lists can be compared without the other
// members of ToastItem.
struct Toast
{
    QString text;
    ToastType type;

    friend bool operator==(const Toast &, const Toast &) = default;
};

void PrintTo(const Toast &toast, std::ostream *os)
{
    *os << toast.text.toStdString() << " (" << int(toast.type) << ")";
}

// The window over the real models, with an in-memory git configuration, one listed GPG key and
// a real theme engine; the identity settings start consistent (user.email is the key's e-mail).
class SettingsViewTest : public testing::Test
{
protected:
    // Fills the fakes before any window exists. A derived fixture can therefore still change the
    // configuration in its own constructor and have the first load see it.
    SettingsViewTest()
    {
        config->setValue(u"user.name"_s, u"Ann"_s);
        config->setValue(u"user.email"_s, u"ann@example.org"_s);
        config->setValue(u"user.signingkey"_s, annKey.keyID);
        keys->setGPGKeys({annKey});
        prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    }

    // The window goes first, while the services it was given are still there, and then no window
    // is left active for the next test.
    ~SettingsViewTest() override
    {
        view.reset();
        QApplication::setActiveWindow(nullptr);
    }

    SettingsView &makeView()
    {
        // The services are filled in by position, so this order has to follow the struct.
        view = std::make_unique<SettingsView>(SettingsView::Services{
            config, prober, keys, nullptr, preferences, localization, scheduler, &engine.engine(), nullptr,
            &keybindings, files.chooser()});
        WindowTheme::attach(view.get(), &engine.engine());
        return *view;
    }

    // Shows the window and waits for its loads.
    void showView()
    {
        // Keeps a window that is already there. A second call is thus a second showing of the same
        // window, and a test may build its own window beforehand.
        if (!view)
            makeView();
        view->show();
        settle();
    }

    void settle()
    {
        // Loads and writes report back through the event loop, so events have to be served until
        // the window is idle. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(serveEventsUntil([&] { return !view->isBusy(); }));
        ManualScheduler::settle();
    }

    void click(QPushButton *button)
    {
        // QPushButton::click() does nothing on a disabled button, so without this check a test
        // could pass without having pressed anything. Tests that must act while work is still
        // running call click() on the button themselves, since this helper waits.
        ASSERT_TRUE(button->isEnabled());
        button->click();
        settle();
    }

    // Holds the toasts showing now, not all that were shown: one whose time is up is gone from the
    // list.
    QList<Toast> toasts() const
    {
        QList<Toast> result;
        for (const ToastItem &toast : view->toastManager().toasts())
            result.append({toast.message, toast.type});
        return result;
    }

    // Take the number of calls before an action and pass it here. What comes back is what that
    // action alone asked of git.
    QStringList callsSince(qsizetype from) const { return config->callTexts().mid(from); }

    // The order of the members matters: the preferences need the folder, and the localization and
    // key bindings are built on the preferences.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    LocalizationManager localization{preferences};
    ManualScheduler scheduler;
    TestThemeEngine engine;
    std::shared_ptr<FakeGitConfig> config = std::make_shared<FakeGitConfig>();
    std::shared_ptr<FakeSigningKeyService> keys = std::make_shared<FakeSigningKeyService>();
    std::shared_ptr<FakeGitBinaryProber> prober = std::make_shared<FakeGitBinaryProber>();
    KeybindingStore keybindings{preferences};
    FakeFileChooser files;
    // The log is how a test sees that the theme was committed, through the lines with
    // "op=theme.commit".
    RecordingLogSink sink;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, ShowsTheFiveTabsAndTheButtons)
{
    makeView();
    EXPECT_EQ(view->objectName(), u"settings.window"_s);
    EXPECT_EQ(view->width(), SettingsView::windowWidth);
    QTabWidget *tabs = view->tabs();
    EXPECT_EQ(tabs->objectName(), u"settings.tabview"_s);
    const QStringList titles{u"Appearance"_s, u"General"_s, u"Git"_s, u"Signing"_s, u"Keyboard"_s};
    const QStringList identifiers{u"settings.tab.appearance"_s, u"settings.tab.general"_s, u"settings.tab.git"_s,
                                  u"settings.tab.signing"_s, u"settings.tab.keyboard"_s};
    // The loop indexes two lists of five entries, so another count must end the test here.
    ASSERT_EQ(tabs->count(), 5);
    for (int index = 0; index < tabs->count(); ++index) {
        EXPECT_EQ(tabs->tabText(index), titles[index]);
        EXPECT_EQ(tabs->widget(index)->objectName(), identifiers[index]);
        // The tab bar carries the page's identifier too, so a tab can be recognised without its
        // translated title.
        EXPECT_EQ(tabs->tabBar()->tabData(index).toString(), identifiers[index]);
        EXPECT_FALSE(tabs->tabIcon(index).isNull()) << index;
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_NE(tabs->widget(2)->findChild<GitSettingsTab *>(), nullptr);

    EXPECT_EQ(view->cancelButton()->text(), u"Cancel"_s);
    EXPECT_EQ(view->applyButton()->text(), u"Apply"_s);
    EXPECT_EQ(view->okButton()->text(), u"OK"_s);
    EXPECT_TRUE(view->okButton()->isDefault());
    // The window has not been shown, so its layout has not run yet. Without this call the buttons
    // would have no positions to compare.
    view->layout()->activate();
    EXPECT_LT(view->cancelButton()->x(), view->applyButton()->x());
    EXPECT_LT(view->applyButton()->x(), view->okButton()->x());
    // Nothing edited: only Apply waits for an edit.
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_TRUE(view->okButton()->isEnabled());
    EXPECT_TRUE(view->cancelButton()->isEnabled());
    EXPECT_NE(view->toastOverlay(), nullptr);
}

TEST_F(SettingsViewTest, EachShowingSnapshotsTheThemeAndLoadsGitThenSigning)
{
    showView();
    EXPECT_TRUE(engine->snapshot().has_value());
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann"_s);
    EXPECT_EQ(view->signingViewModel().gpgSigningKey(), annKey.keyID);
    const QStringList calls = config->callTexts();
    // Git's five reads come before the first read of the signing settings.
    EXPECT_EQ(calls.mid(0, 5), (QStringList{u"get user.name"_s, u"get user.email"_s, u"get init.defaultBranch"_s,
                                            u"get core.sshCommand"_s, u"get core.excludesfile"_s}));
    // Anything after the five is read later than git's own keys. The order among the later reads
    // is left open.
    EXPECT_GT(calls.size(), 5);

    // A later showing loads again and sees what changed meanwhile.
    view->hide();
    // Changed behind the window's back while it is hidden, so the new name can only come from a
    // fresh load.
    config->setValue(u"user.name"_s, u"Ann B."_s);
    showView();
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann B."_s);
    EXPECT_TRUE(engine->snapshot().has_value());
}

TEST_F(SettingsViewTest, OkWithNothingEditedWritesNoGitKeyChecksTheIdentityAndCloses)
{
    showView();
    // Counted after the loads, so that their reads do not appear among the calls of OK.
    const qsizetype before = config->callTexts().size();
    // Drops the lines logged while loading, so the single theme commit found below belongs to OK.
    sink.clear();
    click(view->okButton());

    // Nothing was edited: no key of git's is written again or removed; one read of user.email
    // for the identity check.
    EXPECT_EQ(callsSince(before), QStringList{u"get user.email"_s});

    EXPECT_EQ(sink.lines(u"app"_s).filter(u"op=theme.commit"_s).size(), 1);
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Settings saved"_s, ToastType::notice}}));
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->identityAlert(), nullptr);

    // The notice leaves after its three seconds.
    scheduler.advance(3000);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(SettingsViewTest, AFailedGitWriteShowsTheErrorKeepsTheWindowAndSkipsTheIdentityCheck)
{
    showView();
    // Fails the write alone. The load has already read user.name, so the model starts from a good
    // value.
    config->fail(FakeGitConfig::Operation::set, u"user.name"_s,
                 GitServiceError::commandFailed(u"config"_s, u"error: could not lock config file"_s, 255));
    view->gitViewModel().setUserName(u"Ann Example"_s);
    // A theme change beside the failing git write, to show that one does not hold back the other.
    engine->setFontSizeOffset(2);
    const qsizetype before = config->callTexts().size();
    click(view->okButton());

    EXPECT_EQ(toasts(), (QList<Toast>{{u"Some settings failed to save"_s, ToastType::error}}));
    EXPECT_TRUE(view->isVisible());
    // This read would be the first sign of the identity check, which must not run on settings that
    // were only partly saved.
    EXPECT_FALSE(callsSince(before).contains(u"get user.email"_s));
    EXPECT_TRUE(view->gitViewModel().errorMessage().has_value());
    // The theme engine was committed all the same, and what it committed is what Cancel now
    // goes back to: the size stays.
    ASSERT_TRUE(engine->snapshot().has_value());
    EXPECT_EQ(engine->snapshot()->fontSizeOffset, 2);
    EXPECT_FALSE(sink.lines(u"app"_s).filter(u"op=theme.commit"_s).isEmpty());
    view->cancelButton()->click();
    EXPECT_EQ(engine->fontSizeOffset(), 2);

    // The error stays for five seconds, two more than the notice: it is still there at 4999 ms and
    // gone at 5000 ms.
    scheduler.advance(4999);
    EXPECT_EQ(toasts().size(), 1);
    scheduler.advance(1);
    EXPECT_TRUE(toasts().isEmpty());
}

// The identity settings disagree: the key's e-mail is not user.email.
class SettingsMismatchTest : public SettingsViewTest
{
protected:
    SettingsMismatchTest() { config->setValue(u"user.email"_s, u"ann@old.example"_s); }

    // Presses the button and waits for the alert.
    QMessageBox *pressForAlert(QPushButton *button)
    {
        click(button);
        return view->identityAlert();
    }

    QPushButton *alertButton(QMessageBox *alert, const QString &name)
    {
        // Found by object name, so the lookup does not depend on the button's text or the
        // language.
        return alert->findChild<QPushButton *>(name);
    }
};

TEST_F(SettingsMismatchTest, EditManuallyShowsTheGitTabWithoutAToast)
{
    showView();
    QMessageBox *alert = pressForAlert(view->okButton());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), u"Signing Identity Mismatch"_s);
    EXPECT_EQ(alert->informativeText(),
              u"Your git email (ann@old.example) does not match the signing key email (ann@example.org). Commits may "
              u"appear unverified on GitHub.\n\n\"Update Email\" will set your git email to ann@example.org."_s);
    // The address in git's configuration comes first and the key's address second.
    EXPECT_EQ(view->mismatchInfo(), (SigningSettingsViewModel::IdentityMismatch{u"ann@old.example"_s,
                                                                               u"ann@example.org"_s}));
    // The save itself went through, but nothing is announced while the alert still waits for an
    // answer.
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_TRUE(view->isVisible());

    const qsizetype before = config->callTexts().size();
    alertButton(alert, u"alert.edit-manually"_s)->click();
    settle();
    EXPECT_EQ(view->tabs()->currentIndex(), SettingsView::gitTabIndex);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_TRUE(view->isVisible());
    // Editing by hand only moves to the Git tab. Git is neither read nor written, and the old
    // address stays for the user to change.
    EXPECT_TRUE(callsSince(before).isEmpty());
    EXPECT_EQ(config->value(u"user.email"_s), u"ann@old.example"_s);
}

struct UpdateCase
{
    // Serves both as the printed value and as the last part of the test's name.
    const char *label;
    bool ok;
};

void PrintTo(const UpdateCase &row, std::ostream *os) { *os << row.label; }

class SettingsUpdateEmail : public SettingsMismatchTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(SettingsUpdateEmail, WritesTheKeysEmailReloadsGitAndSaysSaved)
{
    showView();
    // With nothing edited Apply would be disabled, and click() would fail its check in the "apply"
    // case.
    view->gitViewModel().setDefaultBranch(u"main"_s);
    QMessageBox *alert = pressForAlert(GetParam().ok ? view->okButton() : view->applyButton());
    ASSERT_NE(alert, nullptr);
    // Counted once the alert is up, which leaves the writes of the save itself out and makes the
    // write of the address the first call below.
    const qsizetype before = config->callTexts().size();
    alertButton(alert, u"alert.update-email"_s)->click();
    settle();

    const QStringList calls = callsSince(before);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), u"set user.email=ann@example.org"_s);
    // A read after the write shows that the Git tab was loaded again and did not just have the new
    // address copied into it.
    EXPECT_TRUE(calls.mid(1).contains(u"get user.email"_s)) << calls.join(u" | "_s).toStdString();
    EXPECT_EQ(view->gitViewModel().userEmail(), u"ann@example.org"_s);
    EXPECT_FALSE(view->gitViewModel().hasChanges());
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Settings saved"_s, ToastType::notice}}));
    // OK closes once the update is done; Apply leaves the window open.
    EXPECT_EQ(view->isVisible(), !GetParam().ok);
}

// The lambda names the tests by their labels. GoogleTest wants such names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, SettingsUpdateEmail,
                         testing::Values(UpdateCase{"apply", false}, UpdateCase{"ok", true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SettingsMismatchTest, AFailedEmailUpdateIsReportedAndKeepsTheWindowOpen)
{
    showView();
    // Starts on the Signing tab, so that a jump to another tab after the failure would show.
    view->tabs()->setCurrentIndex(3);
    QMessageBox *alert = pressForAlert(view->okButton());
    ASSERT_NE(alert, nullptr);
    // Set only now, with the alert open, so that it strikes the update of the address and nothing
    // before it.
    config->fail(FakeGitConfig::Operation::set, u"user.email"_s,
                 GitServiceError::commandFailed(u"config"_s, u"error: could not lock config file"_s, 255));
    const qsizetype before = config->callTexts().size();
    alertButton(alert, u"alert.update-email"_s)->click();
    settle();

    EXPECT_EQ(toasts(), (QList<Toast>{{u"Some settings failed to save"_s, ToastType::error}}));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->tabs()->currentIndex(), 3);
    EXPECT_TRUE(view->signingViewModel().errorMessage().has_value());
    // The Git model is not reloaded over the failure.
    EXPECT_EQ(callsSince(before), QStringList{u"set user.email=ann@example.org"_s});
}

TEST_F(SettingsViewTest, ApplyAndOkWaitWhileTheLoadsRead)
{
    // The first gate tells the test that the read has begun, and the second holds that read until
    // the test lets it go on.
    Gate reached;
    Gate release;
    // The handler blocks inside the fake's call while the test carries on. That works because the
    // reads do not run on the test's own thread.
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &call) {
        if (call.operation == FakeGitConfig::Operation::get && call.key == u"user.name"_s) {
            reached.open();
            wait.wait();
        }
    });
    // Not showView(), which would wait for the load that is held here.
    makeView();
    view->show();
    ASSERT_TRUE(reached.waitOpened());
    EXPECT_TRUE(view->isBusy());
    EXPECT_FALSE(view->okButton()->isEnabled());
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_TRUE(view->cancelButton()->isEnabled());

    // Return reaches the default button, which does nothing while disabled.
    view->gitViewModel().setSshCommand(u"ssh -v"_s);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Goes past the disabled buttons: apply() has to turn the request down by itself while the
    // window is busy.
    view->apply(true);
    release.open();
    settle();
    // The handler refers to gates local to this test, so it has to be removed before they go out
    // of scope.
    config->setOnCall({});

    // The requests made during the load are dropped, not put off: once it has ended, nothing is
    // written, announced or closed.
    const QStringList writes = config->callTexts().filter(u"set "_s);
    EXPECT_TRUE(writes.isEmpty()) << writes.join(u" | "_s).toStdString();
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->okButton()->isEnabled());
}

// gpg and ssh-keygen can take long: the window is ready, and OK writes and closes, while the
// key lists are still coming.
TEST_F(SettingsViewTest, SigningKeysLoadWithoutHoldingApplyOrOk)
{
    Gate release;
    // Has to come before the window is shown, since showing it starts the listing.
    keys->holdListings(release.waiter());
    showView();
    EXPECT_FALSE(view->isBusy());
    EXPECT_TRUE(view->okButton()->isEnabled());
    EXPECT_TRUE(view->signingViewModel().availableGPGKeys().isEmpty());
    // The chosen key comes from git's configuration, so it is known before the list that describes
    // it.
    EXPECT_EQ(view->signingViewModel().gpgSigningKey(), annKey.keyID);

    view->gitViewModel().setUserName(u"Ann Example"_s);
    EXPECT_TRUE(view->applyButton()->isEnabled());
    click(view->applyButton());
    EXPECT_EQ(config->value(u"user.name"_s), u"Ann Example"_s);
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Settings saved"_s, ToastType::notice}}));

    release.open();
    // Waits for the list itself, because isBusy() does not cover the listing and would end the
    // wait at once.
    ASSERT_TRUE(serveEventsUntil([&] { return !view->signingViewModel().availableGPGKeys().isEmpty(); }));
    EXPECT_EQ(view->signingViewModel().availableGPGKeys(), QList<SigningKeyEntry>{annKey});
    // The late arrival of the list must not count as an edit, or Apply would light up by itself.
    EXPECT_FALSE(view->signingViewModel().hasChanges());
}

TEST_F(SettingsViewTest, ReturnIsOkAndEscapeIsCancel)
{
    showView();
    // Sent to the window and not to a button, so the press takes effect through the default
    // button.
    QTest::keyClick(view.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Settings saved"_s, ToastType::notice}}));
    EXPECT_FALSE(view->isVisible());

    showView();
    view->gitViewModel().setUserName(u"Someone"_s);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    // Back to the value the load read, as the edit was never written.
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann"_s);
}

// A program that answers "--version" but is not git is refused with the reason, and nothing is
// left to apply.
TEST_F(SettingsViewTest, AnExecutableThatIsNoGitIsRefusedAndLeavesApplyOff)
{
    if (!QFileInfo(u"/bin/ls"_s).isExecutable())
        GTEST_SKIP() << "no /bin/ls";
    // Built by hand because this test needs the prober that really starts programs. The other
    // services are those of makeView(), and showView() keeps this window.
    view = std::make_unique<SettingsView>(SettingsView::Services{
        config, std::make_shared<ProcessGitBinaryProber>(), keys, nullptr, preferences, localization, scheduler,
        &engine.engine(), nullptr, &keybindings, files.chooser()});
    WindowTheme::attach(view.get(), &engine.engine());
    showView();
    GitSettingsTab *tab = view->findChild<GitSettingsTab *>();
    // Brings the Git tab to the front, since a label on a hidden page is not visible and the
    // search below would pass over it.
    view->tabs()->setCurrentWidget(view->tabs()->widget(2));
    ASSERT_FALSE(view->applyButton()->isEnabled());

    // The answer has to be ready before the choice, which opens the file chooser.
    files.answer(u"/bin/ls"_s);
    QComboBox *picker = tab->binaryPicker();
    const int custom = picker->findText(u"Custom..."_s);
    ASSERT_GE(custom, 0);
    picker->setCurrentIndex(custom);
    // QComboBox emits activated for a choice by the user but not for setCurrentIndex(), so the
    // test sends the signal itself.
    Q_EMIT picker->activated(custom);
    // A real process runs here, so the wait is generous. It ends as soon as the message is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->gitViewModel().errorMessage().has_value(); }, 20000));
    settle();

    EXPECT_EQ(view->gitViewModel().errorMessage(), u"'/bin/ls' is not a valid git executable."_s);
    // Where the user looks after choosing: inside the part of the form the window shows.
    bool inSight = false;
    for (QLabel *label : tab->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text() != u"'/bin/ls' is not a valid git executable."_s)
            continue;
        // isVisible() is also true for a label scrolled out of view. The label's rectangle is
        // therefore moved into the viewport's coordinates and has to lie wholly inside it.
        const QRect shown(label->mapTo(tab->viewport(), QPoint(0, 0)), label->size());
        inSight = inSight || tab->viewport()->rect().contains(shown);
    }
    EXPECT_TRUE(inSight) << "the refusal is out of sight";
    saveScreenshot(*view, u"settings-git-refused-binary"_s);
    EXPECT_NE(view->gitViewModel().selectedBinaryPath(), u"/bin/ls"_s);
    // Matching the start also catches an entry with more text after the path.
    EXPECT_EQ(picker->findText(u"/bin/ls"_s, Qt::MatchStartsWith), -1);
    EXPECT_FALSE(view->applyButton()->isEnabled());
}

TEST_F(SettingsViewTest, CancelRevertsEverythingButTheKeyBindings)
{
    showView();
    QLineEdit *name = view->findChild<GitSettingsTab *>()->nameField();
    name->clear();
    // Typed into the field rather than set on the model, which checks the way from the field to
    // the model and on to the Apply button.
    QTest::keyClicks(name, u"Someone Else"_s);
    EXPECT_EQ(view->gitViewModel().userName(), u"Someone Else"_s);
    EXPECT_TRUE(view->applyButton()->isEnabled());
    view->generalViewModel().setAutoFetchInterval(15);
    engine->preview(TovikTheme::shoq());
    engine->setFontSizeOffset(3);
    // A rebinding is stored at once and takes no part in Apply and Cancel, so it must outlive the
    // Cancel below.
    keybindings.rebind(allKeyBindingIDs().front(), KeyBinding{u"j"_s, KeyBinding::command});
    const KeyBinding rebound = keybindings.binding(allKeyBindingIDs().front());
    const qsizetype before = config->callTexts().size();

    click(view->cancelButton());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann"_s);
    EXPECT_EQ(name->text(), u"Ann"_s);
    EXPECT_FALSE(view->generalViewModel().hasChanges());
    EXPECT_FALSE(engine->pendingThemeID().has_value());
    EXPECT_EQ(engine->fontSizeOffset(), 0);
    EXPECT_TRUE(toasts().isEmpty());
    // Cancel puts back the values loaded earlier and needs no new read from git.
    EXPECT_TRUE(callsSince(before).isEmpty());
    EXPECT_EQ(keybindings.binding(allKeyBindingIDs().front()), rebound);
}

TEST_F(SettingsViewTest, TheCloseButtonRevertsTheThemeOnlyAndTheNextShowingReloads)
{
    showView();
    view->gitViewModel().setUserName(u"Someone Else"_s);
    engine->setFontSizeOffset(3);
    const qsizetype before = config->callTexts().size();

    // Unlike Cancel, closing leaves the edited text in the models. The theme has to go back at
    // once, as its changes are live before any save.
    view->close();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(engine->fontSizeOffset(), 0);
    EXPECT_EQ(view->gitViewModel().userName(), u"Someone Else"_s);
    EXPECT_TRUE(callsSince(before).isEmpty());
    EXPECT_TRUE(toasts().isEmpty());

    // The leftover edit goes here: the new showing loads over it.
    showView();
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann"_s);
}

TEST_F(SettingsViewTest, OnlyAThemeChangeLeavesApplyDisabledAndOkKeepsIt)
{
    showView();
    engine->setFontSizeOffset(2);
    // Theme changes do not count as edits for Apply, but OK commits them all the same.
    EXPECT_FALSE(view->applyButton()->isEnabled());
    click(view->okButton());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(engine->fontSizeOffset(), 2);
    // The window is closed and its theme kept, so there is nothing left to go back to.
    EXPECT_FALSE(engine->snapshot().has_value());
}

TEST_F(SettingsViewTest, ApplyKeepsTheWindowOpenAndCancelGoesBackToWhatItSaved)
{
    showView();
    view->gitViewModel().setUserName(u"Ann Example"_s);
    click(view->applyButton());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(config->value(u"user.name"_s), u"Ann Example"_s);
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Settings saved"_s, ToastType::notice}}));

    // A theme change after the Apply is undone by Cancel, back to what the Apply kept.
    engine->setFontSizeOffset(4);
    view->cancelButton()->click();
    EXPECT_EQ(engine->fontSizeOffset(), 0);
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann Example"_s);
}

// Cancel after Apply restores the state of that Apply in every tab and in the theme engine, whose
// shown theme and stored choice agree.
TEST_F(SettingsViewTest, CancelAfterApplyRestoresWhatTheApplySaved)
{
    showView();
    // The first set of values is applied. The second differs from it in every one of them, so a
    // value missed by Cancel shows in the checks.
    view->gitViewModel().setUserName(u"Ann Example"_s);
    view->generalViewModel().setAutoFetchInterval(15);
    engine->setFontSizeOffset(2);
    engine->setMonoFontFamily(u"Iosevka"_s);
    engine->preview(TovikTheme::shoq());
    click(view->applyButton());
    ASSERT_TRUE(view->isVisible());

    view->gitViewModel().setUserName(u"Someone Else"_s);
    view->generalViewModel().setAutoFetchInterval(30);
    engine->setFontSizeOffset(5);
    // No family at all is a value too, and Cancel must replace it with the saved one.
    engine->setMonoFontFamily(std::nullopt);
    engine->preview(TovikTheme::aiqyn());
    view->cancelButton()->click();
    settle();

    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->gitViewModel().userName(), u"Ann Example"_s);
    EXPECT_EQ(config->value(u"user.name"_s), u"Ann Example"_s);
    EXPECT_EQ(view->generalViewModel().autoFetchInterval(), 15);
    // Checks the stored number beside the model's, since a preview of 30 must not have reached the
    // preferences.
    EXPECT_EQ(preferences.integer(u"autoFetchInterval"_s), 15);
    EXPECT_EQ(engine->fontSizeOffset(), 2);
    EXPECT_EQ(engine->monoFontFamily(), u"Iosevka"_s);
    EXPECT_EQ(engine->savedThemeID(), u"shoq"_s);
    EXPECT_EQ(engine->activeThemeID(), u"shoq"_s);
    // Compares the stored choice with the theme on show, as reverting one without the other would
    // bring back a different theme at the next start.
    EXPECT_EQ(engine.preferences().string(u"selectedThemeID"_s), engine->currentTheme().id);
    EXPECT_EQ(engine.preferences().string(u"tovikThemeID"_s), u"shoq"_s);
}

// Cancel while the write runs: the write finishes whole, theme included, and the window's models
// show what it wrote.
TEST_F(SettingsViewTest, CancelDuringApplyKeepsAllOfIt)
{
    showView();
    Gate reached;
    Gate release;
    // Set after the load, so it holds nothing but the write of user.name.
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &call) {
        if (call.operation == FakeGitConfig::Operation::set && call.key == u"user.name"_s) {
            reached.open();
            wait.wait();
        }
    });
    view->gitViewModel().setUserName(u"Ann Example"_s);
    view->gitViewModel().setUserEmail(u"ann@new.example"_s);
    view->generalViewModel().setAutoFetchInterval(15);
    engine->setFontSizeOffset(2);
    // Pressed directly, because click() of the fixture would wait for a write that is still being
    // held.
    view->applyButton()->click();
    ASSERT_TRUE(reached.waitOpened());

    // The window closes at once, without waiting for the write. The view itself lives on and takes
    // the result.
    view->cancelButton()->click();
    EXPECT_FALSE(view->isVisible());
    release.open();
    settle();
    config->setOnCall({});

    EXPECT_EQ(config->value(u"user.name"_s), u"Ann Example"_s);
    EXPECT_EQ(config->value(u"user.email"_s), u"ann@new.example"_s);
    // The models must not be reverted here: going back to the old address would disagree with what
    // git now holds.
    EXPECT_EQ(view->gitViewModel().userEmail(), u"ann@new.example"_s);
    EXPECT_FALSE(view->gitViewModel().hasChanges());
    EXPECT_EQ(preferences.integer(u"autoFetchInterval"_s), 15);
    EXPECT_EQ(engine->fontSizeOffset(), 2);
    EXPECT_FALSE(engine->snapshot().has_value());
    EXPECT_EQ(view->identityAlert(), nullptr);
}

// A default branch git would refuse stays the user's text and an unsaved edit.
TEST_F(SettingsViewTest, ARefusedDefaultBranchKeepsItsTextApplyAndTheError)
{
    config->setValue(u"init.defaultBranch"_s, u"main"_s);
    showView();
    view->tabs()->setCurrentIndex(SettingsView::gitTabIndex);
    auto *tab = view->findChild<GitSettingsTab *>();
    QLineEdit *branch = tab->defaultBranchField();
    branch->clear();
    // The space makes the name invalid, so this value is turned down and "main" stays in the
    // configuration.
    QTest::keyClicks(branch, u"my branch"_s);
    click(view->applyButton());

    EXPECT_EQ(branch->text(), u"my branch"_s);
    // Still enabled because the refused text counts as unsaved, so the user can correct it and
    // apply again.
    EXPECT_TRUE(view->applyButton()->isEnabled());
    EXPECT_TRUE(tab->errorText()->isVisible());
    EXPECT_EQ(tab->errorText()->text(), u"Branch name must not contain spaces."_s);
    EXPECT_EQ(config->value(u"init.defaultBranch"_s), u"main"_s);
    EXPECT_EQ(toasts(), (QList<Toast>{{u"Some settings failed to save"_s, ToastType::error}}));
    EXPECT_TRUE(view->isVisible());
}

// The appearance chosen with the toolbar while the window was closed is what the window shows
// and keeps.
TEST_F(SettingsViewTest, EachShowingShowsTheStoredGeneralValues)
{
    showView();
    view->hide();
    // Written to the preferences directly while the window is hidden, past its model.
    preferences.setValue(u"appearance"_s, u"dark"_s);
    preferences.setValue(u"autoFetchInterval"_s, 20);

    showView();
    EXPECT_EQ(view->generalViewModel().appearance(), u"dark"_s);
    EXPECT_EQ(view->generalViewModel().autoFetchInterval(), 20);
    EXPECT_FALSE(view->generalViewModel().hasChanges());
    auto *picker = view->findChild<QComboBox *>(u"settings.general.appearance-picker"_s);
    ASSERT_NE(picker, nullptr);
    // Reads the entry's data and not its label, which depends on the language.
    EXPECT_EQ(picker->currentData().toString(), u"dark"_s);

    // Saving without an edit must not put the values of the first showing back over the newer
    // ones.
    click(view->okButton());
    EXPECT_EQ(preferences.string(u"appearance"_s), u"dark"_s);
    EXPECT_EQ(preferences.integer(u"autoFetchInterval"_s), 20);
}

// Choosing a language puts the texts of every open window into it at once, the settings window's
// own included.
TEST_F(SettingsViewTest, ChoosingALanguageRetranslatesTheOpenWindows)
{
    // The window gets the shared manager here, since localized() below is given none of its own.
    // The guard puts English back however the test ends, as later tests use the same manager.
    LocalizationManager &shared = LocalizationManager::shared();
    const auto backToEnglish = qScopeGuard([&] { shared.setLanguage(u"en"_s); });
    shared.setLanguage(u"en"_s);
    view = std::make_unique<SettingsView>(SettingsView::Services{config, prober, keys, nullptr, preferences, shared,
                                                                 scheduler, &engine.engine(), nullptr, &keybindings,
                                                                 files.chooser()});
    WindowTheme::attach(view.get(), &engine.engine());
    QWidget other;
    auto *fetch = new QPushButton(localized(u"Fetch"_s), &other);
    auto *commit = new QLabel(localized(u"Commit"_s), &other);
    // Ordinary text that merely contains a word with a translation. It has to stay as it is.
    auto *named = new QLabel(u"Fetch origin"_s, &other);
    other.show();
    showView();

    view->generalViewModel().setLanguage(u"zh-Hans"_s);
    click(view->applyButton());
    EXPECT_EQ(fetch->text(), u"获取"_s);
    EXPECT_EQ(commit->text(), u"提交"_s);
    EXPECT_EQ(named->text(), u"Fetch origin"_s);
    EXPECT_EQ(view->cancelButton()->text(), u"取消"_s);
    EXPECT_EQ(view->windowTitle(), u"设置"_s);

    // Goes back from the translated texts, which shows that a widget can still be translated once
    // its English text is no longer on show.
    view->generalViewModel().setLanguage(u"en"_s);
    click(view->applyButton());
    EXPECT_EQ(fetch->text(), u"Fetch"_s);
    EXPECT_EQ(view->cancelButton()->text(), u"Cancel"_s);
    EXPECT_EQ(view->windowTitle(), u"Settings"_s);
}

TEST_F(SettingsViewTest, Screenshots)
{
    config->setValue(u"init.defaultBranch"_s, u"main"_s);
    showView();
    view->tabs()->setCurrentIndex(SettingsView::gitTabIndex);
    // The manual clock stands still from here on, so the toast stays in all the pictures.
    view->toastManager().show(u"Settings saved"_s, ToastType::notice, 3.0);
    saveLightAndDarkScreenshots(*view, u"settings-window-git"_s, QSize(SettingsView::windowWidth, 620));
    view->tabs()->setCurrentIndex(0);
    saveLightAndDarkScreenshots(*view, u"settings-window-appearance"_s, QSize(SettingsView::windowWidth, 620));
    EXPECT_TRUE(view->tabs()->isVisible());
    // What the pictures show: the five tabs, the toast, and the three buttons.
    EXPECT_EQ(view->tabs()->count(), 5);
    EXPECT_EQ(view->tabs()->tabText(SettingsView::gitTabIndex), u"Git"_s);
    ASSERT_FALSE(view->toastManager().toasts().isEmpty());
    EXPECT_EQ(view->toastManager().toasts().constFirst().message, u"Settings saved"_s);
    EXPECT_TRUE(view->toastOverlay()->isVisible());
    for (QPushButton *button : {view->cancelButton(), view->applyButton(), view->okButton()})
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
}

// Each of the five tabs, light and dark; the Git tab with a key that could not be read.
TEST_F(SettingsViewTest, ScreenshotsOfEveryTab)
{
    config->setValue(u"init.defaultBranch"_s, u"main"_s);
    config->setValue(u"core.sshCommand"_s, u"ssh -i ~/.ssh/work"_s);
    // The key does have a value, so what the row shows comes from the failed read and not from an
    // unset key.
    config->fail(FakeGitConfig::Operation::get, u"core.sshCommand"_s,
                 GitServiceError::commandFailed(u"config"_s, u"error: could not read config file"_s, 255));
    showView();
    const QStringList names{u"appearance"_s, u"general"_s, u"git"_s, u"signing"_s, u"keyboard"_s};
    for (int index = 0; index < names.size(); ++index) {
        view->tabs()->setCurrentIndex(index);
        saveLightAndDarkScreenshots(*view, u"settings-tab-"_s + names[index], QSize(SettingsView::windowWidth, 640));
    }
    auto *git = view->findChild<GitSettingsTab *>();
    // Disabled, so that nobody can edit a value that was not read. The other fields, such as the
    // name, stay usable.
    EXPECT_FALSE(git->sshCommandRow()->isEnabled());
    EXPECT_EQ(git->sshCommandRow()->field()->placeholderText(), u"Unavailable"_s);
    EXPECT_EQ(git->sshCommandRow()->text(), QString());
    EXPECT_TRUE(git->nameField()->isEnabled());
    // The loop ends on the Keyboard tab, which hides the Git tab. isVisible() would be false here,
    // while isVisibleTo() asks about the label within its own tab.
    EXPECT_TRUE(git->errorText()->isVisibleTo(git));
}

} // namespace
