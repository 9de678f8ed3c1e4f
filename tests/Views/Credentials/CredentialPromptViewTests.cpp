/*
 * Tests the dialog that asks for git credentials, together with its presenter and the bridge that
 * hands the answer back. A question enters through showPromptAndWait, which returns a future; the
 * presenter opens a dialog, typing updates the bridge, and confirming, dismissing or withdrawing
 * finishes the future. The fixture keeps the latest future, and after each of its tests searches
 * the log for the typed values. Dialogs delete themselves on close, so tests hold them in a
 * QPointer or fetch them anew. The last test puts a real git process in front of the same path.
 */
#include "Views/Credentials/CredentialPromptView.h"

#include "Services/CredentialManager.h"
#include "Views/Credentials/CredentialPromptPresenter.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These texts follow git's own wording. The user name question must match it exactly, because the
// test with a real git process waits for a dialog showing this very string.
const QString passwordQuestion = u"Password for 'https://example.com':"_s;
const QString userNameQuestion = u"Username for 'https://example.com':"_s;

// A question text and whether its answer has to be hidden.
struct SecretCase
{
    std::string name;
    QString text;
    bool secret;
};

// Found by GoogleTest through the parameter's type, so failures print the row's name.
void PrintTo(const SecretCase &row, std::ostream *os)
{
    *os << row.name;
}

class SecretPrompt : public testing::TestWithParam<SecretCase>
{
};

// Checks the decision without a window, as it is a static function of the text.
TEST_P(SecretPrompt, IsDecidedOnTheLowerCasedText)
{
    EXPECT_EQ(CredentialPromptView::isSecretPrompt(GetParam().text), GetParam().secret);
}

// The match is on parts of words, not whole words: "shipping" contains "pin", so even a user name
// question for that host counts as secret. The plain user name question and the host key
// confirmation contain no such word, and an empty text is not secret.
INSTANTIATE_TEST_SUITE_P(
    Questions, SecretPrompt,
    testing::Values(SecretCase{"https_password", u"Password for 'https://example.com':"_s, true},
                    SecretCase{"key_passphrase", u"Enter passphrase for key '/home/u/.ssh/id_ed25519':"_s, true},
                    SecretCase{"pin_in_capitals", u"Enter PIN"_s, true},
                    SecretCase{"pin_inside_a_host_name", u"Username for 'https://shipping.example.com':"_s, true},
                    SecretCase{"token_in_capitals", u"Personal Access TOKEN:"_s, true},
                    SecretCase{"secret_mid_word", u"Your topsecretvalue:"_s, true},
                    SecretCase{"https_user_name", u"Username for 'https://example.com':"_s, false},
                    SecretCase{"host_key_confirmation", u"Are you sure you want to continue connecting (yes/no)?"_s,
                               false},
                    SecretCase{"empty", QString(), false}),
    [](const auto &info) { return info.param.name; });

// A window with the presenter over a real bridge; questions are asked through showPromptAndWait,
// whose result is what git would receive. Every window gets the theme as it is first shown, as in
// the application.
class CredentialPromptTest : public testing::Test
{
protected:
    // The presenter is made before a question is asked, so the dialogs in the tests come from the
    // bridge's notifications. The opposite order has a test of its own.
    void SetUp() override
    {
        window.resize(800, 500);
        window.show();
        presenter = new CredentialPromptPresenter(&window, &manager);
    }

    // Runs after every test of the fixture, so both values are searched for in the complete log,
    // whichever way the dialog ended. A test that types another value is not covered by this
    // check.
    void TearDown() override
    {
        for (const auto &record : sink.records()) {
            for (const QString &typed : {u"s3cret"_s, u"alice"_s})
                EXPECT_FALSE(record.text.contains(typed)) << record.text.toStdString();
        }
    }

    // The dialog of the question just asked, with its window active.
    CredentialPromptView *ask(const QString &question)
    {
        // The future is kept in the fixture, and a second call overwrites it; a test that needs
        // both has to copy the first one before asking again.
        answer = manager.showPromptAndWait(question);
        CredentialPromptView *dialog = presenter->dialog();
        if (dialog) {
            // Focus and key handling depend on the active window, so the test waits for it. The
            // result may be null, and callers check it with ASSERT, which cannot be used here
            // because the function returns a value.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }

    // Lets a closed dialog be deleted.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Picks out the lines written when an answer is sent. Their number shows how often the bridge
    // submitted, and their text shows the length but not the value.
    QStringList lengthLines() const
    {
        return sink.lines(u"auth"_s).filter(u"submitCredential: sending response"_s);
    }

    // Declared first, so it records from before the bridge exists until after it is gone.
    RecordingLogSink sink;
    TestThemeEngine theme;
    // Gives each window the engine when it is first shown, which also covers dialogs the tests do
    // not create themselves.
    WindowTheme windowTheme{theme.engine()};
    // Declared before the window, so the bridge outlives the window when the fixture is destroyed.
    CredentialManager manager;
    QWidget window;
    CredentialPromptPresenter *presenter = nullptr;
    QFuture<QString> answer;
};

TEST_F(CredentialPromptTest, PasswordTypedAndConfirmedWithOkReachesGit)
{
    // A QPointer turns null when the dialog deletes itself, which lets the end of the test check
    // that it really went away.
    QPointer<CredentialPromptView> dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), &window);
    // Window modality blocks the parent window alone and leaves other windows of the application
    // usable.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), u"Git Credential Request"_s);
    EXPECT_EQ(dialog->questionLabel()->text(), passwordQuestion);
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->field()->hasFocus());

    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    // The typed text is in the bridge before OK is pressed; confirming sends what is already
    // there.
    EXPECT_EQ(manager.userInput(), u"s3cret"_s);
    // What is drawn is the echo, never the secret.
    EXPECT_FALSE(dialog->field()->displayText().contains(u"s3cret"_s));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    // No event loop runs between the click and this check, so the future must be finished within
    // the click itself.
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), u"s3cret"_s);
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_FALSE(manager.isShowingPrompt());
    EXPECT_EQ(manager.consecutiveCancels(), 0);
    // The logged length is that of the typed text, six characters for s3cret.
    EXPECT_EQ(lengthLines(), QStringList{u"submitCredential: sending response (length=6)"_s});
    // Closing only queues the deletion. Sending the deferred delete events by hand carries it out,
    // as no event loop returns to do so inside a test.
    settle();
    EXPECT_TRUE(dialog.isNull());
}

// Every way of turning the question down answers git with "" and counts one cancel.
struct DismissalCase
{
    std::string name;
    // The action that turns the question down, run on the open dialog.
    std::function<void(CredentialPromptView *)> dismiss;
};

void PrintTo(const DismissalCase &row, std::ostream *os)
{
    *os << row.name;
}

// The fixture is already a test class, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second test base.
class Dismissal : public CredentialPromptTest, public testing::WithParamInterface<DismissalCase>
{
};

TEST_P(Dismissal, AnswersEmptyAndCountsOneCancel)
{
    QPointer<CredentialPromptView> dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    // Text is typed first, so an empty answer shows that it was thrown away and not just that
    // nothing was entered.
    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    GetParam().dismiss(dialog);

    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), QString());
    EXPECT_EQ(manager.consecutiveCancels(), 1);
    EXPECT_FALSE(manager.isShowingPrompt());
    // The bridge must forget the typed text as well, or it could appear in the next question.
    EXPECT_EQ(manager.userInput(), QString());
    EXPECT_EQ(presenter->dialog(), nullptr);
    // Exactly one line is expected. Closing the dialog also makes the bridge stop showing the
    // prompt, and that must not count as a second cancel.
    EXPECT_EQ(sink.lines(u"auth"_s).filter(u"cancelCredential"_s),
              QStringList{u"cancelCredential: user cancelled prompt"_s});
    EXPECT_TRUE(lengthLines().isEmpty());
    settle();
    EXPECT_TRUE(dialog.isNull());
}

// Escape goes to the field, where the focus is, so the field has to let it through to the dialog.
INSTANTIATE_TEST_SUITE_P(
    Ways, Dismissal,
    testing::Values(
        DismissalCase{"escape_in_the_field",
                      [](CredentialPromptView *dialog) { QTest::keyClick(dialog->field(), Qt::Key_Escape); }},
        DismissalCase{"cancel_button",
                      [](CredentialPromptView *dialog) { QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); }},
        DismissalCase{"window_close_button", [](CredentialPromptView *dialog) { dialog->close(); }}),
    [](const auto &info) { return info.param.name; });

// Here the bridge acts first and not the user: the flag is cleared while the question is still
// open. That too has to finish the future with an empty answer and count one cancel.
TEST_F(CredentialPromptTest, BridgeWithdrawingTheQuestionClosesTheDialogAndAnswersOnce)
{
    QPointer<CredentialPromptView> dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    manager.setIsShowingPrompt(false);

    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), QString());
    EXPECT_EQ(manager.consecutiveCancels(), 1);
    EXPECT_EQ(presenter->dialog(), nullptr);
    // The dialog may already be deleted or merely hidden and waiting for deletion; both are
    // accepted.
    EXPECT_FALSE(dialog && dialog->isVisible());
}

// The text typed before Return and the single log line expected for it.
struct ReturnCase
{
    std::string name;
    QString typed;
    QString lengthLine;
};

void PrintTo(const ReturnCase &row, std::ostream *os)
{
    *os << row.name;
}

class ReturnInTheField : public CredentialPromptTest, public testing::WithParamInterface<ReturnCase>
{
};

// In Qt, Return in a line edit can also reach the dialog's default button, so one key press has
// two ways to submit. Comparing the whole list of log lines catches a second submission.
TEST_P(ReturnInTheField, SubmitsExactlyOnceWhateverTheFieldHolds)
{
    CredentialPromptView *dialog = ask(userNameQuestion);
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->field(), GetParam().typed);
    QTest::keyClick(dialog->field(), Qt::Key_Return);

    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), GetParam().typed);
    EXPECT_EQ(lengthLines(), QStringList{GetParam().lengthLine});
    // An empty answer by Return counts as an answer and not as a cancel. That is the only
    // difference from a dismissal, which also gives git an empty string.
    EXPECT_EQ(manager.consecutiveCancels(), 0);
    EXPECT_EQ(presenter->dialog(), nullptr);
}

// The empty case submits although OK is disabled for an empty field, so Return in the field does
// not depend on that button. Blanks are sent untrimmed, hence length 2 for two spaces.
INSTANTIATE_TEST_SUITE_P(Fields, ReturnInTheField,
                         testing::Values(ReturnCase{"empty", QString(), u"submitCredential: sending response (length=0)"_s},
                                         ReturnCase{"typed", u"abc"_s, u"submitCredential: sending response (length=3)"_s},
                                         ReturnCase{"blanks", u"  "_s, u"submitCredential: sending response (length=2)"_s}),
                         [](const auto &info) { return info.param.name; });

TEST_F(CredentialPromptTest, EnterOnTheKeypadSubmitsLikeReturn)
{
    CredentialPromptView *dialog = ask(userNameQuestion);
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->field(), u"abc"_s);
    // Qt reports the keypad key as Key_Enter, a different code from Key_Return, so a handler that
    // checks only one of them would miss it.
    QTest::keyClick(dialog->field(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), u"abc"_s);
    EXPECT_EQ(lengthLines().size(), 1);
}

// With the focus outside the field, Return acts through the default button, which is disabled
// while the field is empty. The question then stays open, unlike Return pressed in the empty
// field.
TEST_F(CredentialPromptTest, ReturnOnTheRevealButtonPressesOkOnlyWhenItIsEnabled)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    dialog->revealButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->revealButton(), Qt::Key_Return);
    EXPECT_FALSE(answer.isFinished());
    EXPECT_TRUE(manager.isShowingPrompt());

    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    // The focus goes back to the reveal button, so the second Return takes the same route as the
    // first and only the text differs.
    dialog->revealButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->revealButton(), Qt::Key_Return);
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), u"s3cret"_s);
    EXPECT_EQ(lengthLines().size(), 1);
}

// Any character enables OK, a space included, and removing it disables the button again.
TEST_F(CredentialPromptTest, OkIsEnabledByAnyTextAndSubmitsBlanksAsTyped)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    QTest::keyClick(dialog->field(), Qt::Key_Space);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    // The bridge's text shows in the field and decides the button too.
    manager.setUserInput(u" "_s);
    // Text flows in both directions: typing updates the bridge, and a change in the bridge appears
    // in the field and is judged by the same rule for OK.
    EXPECT_EQ(dialog->field()->text(), u" "_s);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), u" "_s);
}

// Pins the texts, button styles and accessible names for a secret question; the plain form is
// covered further down.
TEST_F(CredentialPromptTest, SecureEntryTextsAndButtons)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->placeholderText(), u"Enter password"_s);
    EXPECT_EQ(dialog->field()->accessibleName(), u"Password field"_s);
    EXPECT_TRUE(dialog->revealButton()->isVisible());
    EXPECT_EQ(dialog->revealButton()->accessibleName(), u"Reveal password"_s);
    // Asks input methods not to store or learn what is typed, beyond the hidden echo.
    EXPECT_TRUE(dialog->field()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    EXPECT_EQ(dialog->titleLabel()->text(), u"Git Credential Request"_s);
    EXPECT_EQ(dialog->symbol()->name(), u"lock.shield"_s);
    // The symbol is decoration, so it has no accessible name and a screen reader is given the
    // title only.
    EXPECT_TRUE(dialog->symbol()->accessibleName().isEmpty());
    EXPECT_EQ(dialog->cancelButton()->text(), u"Cancel"_s);
    EXPECT_EQ(dialog->cancelButton()->kind(), TButtonKind::secondary);
    EXPECT_EQ(dialog->cancelButton()->buttonSize(), TButtonSize::regular);
    EXPECT_EQ(dialog->cancelButton()->accessibleName(), u"Cancel credential request"_s);
    EXPECT_EQ(dialog->okButton()->text(), u"OK"_s);
    EXPECT_EQ(dialog->okButton()->kind(), TButtonKind::primary);
    EXPECT_EQ(dialog->okButton()->buttonSize(), TButtonSize::regular);
    EXPECT_EQ(dialog->okButton()->accessibleName(), u"Submit credential"_s);
    EXPECT_TRUE(dialog->okButton()->isDefault());
    // The other tests build on this attribute: a closed dialog deletes itself, so a plain pointer
    // to it must not be used after the events have been settled.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
}

// Clicking the reveal button twice switches the echo on and off again, while the field, the bridge
// and the focus stay as they were.
TEST_F(CredentialPromptTest, RevealKeepsTheTextAndTheFocus)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->field(), u"s3cret"_s);

    QTest::mouseClick(dialog->revealButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isRevealed());
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog->field()->text(), u"s3cret"_s);
    EXPECT_EQ(dialog->revealButton()->accessibleName(), u"Hide password"_s);
    // The focus stays in the field after a mouse click on the button, so the user can go on
    // typing.
    EXPECT_TRUE(dialog->field()->hasFocus());
    // Still a secret while shown: no input method may learn it.
    EXPECT_TRUE(dialog->field()->inputMethodHints().testFlag(Qt::ImhSensitiveData));

    QTest::mouseClick(dialog->revealButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isRevealed());
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->field()->text(), u"s3cret"_s);
    EXPECT_EQ(dialog->revealButton()->accessibleName(), u"Reveal password"_s);
    EXPECT_TRUE(dialog->field()->hasFocus());
    EXPECT_EQ(manager.userInput(), u"s3cret"_s);
}

// The revealed state belongs to one presentation. A second question after a confirmed first one
// starts hidden and empty, even though the first was left revealed.
TEST_F(CredentialPromptTest, EveryPresentationStartsHidden)
{
    CredentialPromptView *first = ask(passwordQuestion);
    ASSERT_TRUE(first);
    QTest::mouseClick(first->revealButton(), Qt::LeftButton);
    ASSERT_TRUE(first->isRevealed());
    QTest::keyClicks(first->field(), u"s3cret"_s);
    QTest::keyClick(first->field(), Qt::Key_Return);
    // Deletes the first dialog before the next question, so the second one cannot be mistaken for
    // it.
    settle();

    CredentialPromptView *second = ask(u"Password for 'https://other.example':"_s);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isRevealed());
    EXPECT_EQ(second->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(second->field()->text(), QString());
}

// For a question that is not secret the text is shown, the reveal button is hidden and the input
// method hint is absent.
TEST_F(CredentialPromptTest, PlainEntryForAUserName)
{
    CredentialPromptView *dialog = ask(userNameQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog->field()->placeholderText(), u"Enter value"_s);
    EXPECT_EQ(dialog->field()->accessibleName(), u"Credential input field"_s);
    EXPECT_FALSE(dialog->revealButton()->isVisible());
    EXPECT_FALSE(dialog->field()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
}

TEST_F(CredentialPromptTest, ASecondQuestionReplacesTheFirstInTheSameDialog)
{
    CredentialPromptView *dialog = ask(userNameQuestion);
    ASSERT_TRUE(dialog);
    // Copies of a QFuture share one result, so this copy still sees how the first question ended.
    QFuture<QString> first = answer;
    EXPECT_FALSE(dialog->revealButton()->isVisible());

    // Asks the bridge directly and not through the helper, because the first dialog is still open
    // and must be reused.
    QFuture<QString> second = manager.showPromptAndWait(passwordQuestion);
    ASSERT_TRUE(first.isFinished());
    // The replaced question ends with an empty answer, so its caller does not wait forever.
    EXPECT_EQ(first.result(), QString());
    EXPECT_EQ(presenter->dialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->questionLabel()->text(), passwordQuestion);
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    // The same dialog has to switch from plain to secret entry, since the second question asks for
    // a password.
    EXPECT_TRUE(dialog->revealButton()->isVisible());

    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(second.isFinished());
    EXPECT_EQ(second.result(), u"s3cret"_s);
    // Being replaced is not the user's refusal, so the count stays at 0.
    EXPECT_EQ(manager.consecutiveCancels(), 0);
}

// The question comes from outside the application, so tags in it must appear as characters and not
// format the label.
TEST_F(CredentialPromptTest, QuestionIsShownAsReceivedNeverAsMarkup)
{
    CredentialPromptView *dialog = ask(u"<b>x</b> Password:"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->questionLabel()->text(), u"<b>x</b> Password:"_s);
    EXPECT_EQ(dialog->questionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->titleLabel()->textFormat(), Qt::PlainText);
    // Drawn literally: as wide as the tags written out.
    const QFontMetrics metrics(dialog->questionLabel()->font());
    // Rendered as markup, the label would need room only for "x Password:". A width at least that
    // of the full string shows that the tags are drawn.
    EXPECT_GE(dialog->questionLabel()->width(), metrics.horizontalAdvance(u"<b>x</b> Password:"_s));
}

TEST_F(CredentialPromptTest, SheetIsFixedWidthAndGrowsWithTheQuestion)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    // Stored as a number because the dialog is about to take the longer question and change its
    // height.
    const int shortHeight = dialog->height();
    EXPECT_EQ(dialog->width(), CredentialPromptView::sheetWidth);

    // The run of forty letters cannot be broken at a space, and the rest is long enough to need
    // several lines.
    const QString longQuestion = u"Enter passphrase for key '/home/someone/.ssh/"_s + QString(40, u'k') +
                                 u"' used for the deploy remote of a very long repository name:"_s;
    dialog = ask(longQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->width(), CredentialPromptView::sheetWidth);
    EXPECT_GT(dialog->height(), shortHeight);
    QLabel *question = dialog->questionLabel();
    EXPECT_LE(question->width(), CredentialPromptView::questionWidth);
    // The label must be at least as high as its wrapped text needs at this width, otherwise the
    // last lines would be cut off.
    EXPECT_GE(question->height(), question->heightForWidth(question->width()));

    // Header above entry above buttons, 20 apart, inside 24 of margin; buttons at the trailing edge.
    const QRect symbol = dialog->symbol()->geometry();
    // QRect's right and bottom name the last pixel inside, which is left + width - 1, and this
    // explains the extra 1 in the checks below. In a dialog 100 wide, a margin of 24 would put the
    // last column of OK at 100 - 24 - 1 = 75.
    EXPECT_EQ(symbol.top(), 24);
    EXPECT_EQ(symbol.left() + symbol.width() / 2, dialog->width() / 2);
    // Here the 1 turns the symbol's last row into the first row below it, and 8 is the gap to the
    // title; the question follows the title by the same rule.
    EXPECT_EQ(dialog->titleLabel()->geometry().top(), symbol.bottom() + 1 + 8);
    EXPECT_EQ(question->geometry().top(), dialog->titleLabel()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(dialog->field()->geometry().left(), 24);
    EXPECT_EQ(dialog->revealButton()->geometry().right(), dialog->width() - 24 - 1);
    // The reveal button starts 6 pixels after the field ends, both on one row between the side
    // margins.
    EXPECT_EQ(dialog->revealButton()->geometry().left(), dialog->field()->geometry().right() + 1 + 6);
    const QRect ok = dialog->okButton()->geometry();
    const QRect cancel = dialog->cancelButton()->geometry();
    EXPECT_EQ(ok.right(), dialog->width() - 24 - 1);
    EXPECT_EQ(ok.left(), cancel.right() + 1 + 8);
    EXPECT_EQ(ok.bottom(), dialog->height() - 24 - 1);
}

// A presenter has to look at the bridge's state when it is made, because the notification for this
// question was sent before it existed.
TEST_F(CredentialPromptTest, QuestionAlreadyShownWhenThePresenterIsMadeGetsADialog)
{
    QWidget other;
    other.show();
    QFuture<QString> pending = manager.showPromptAndWait(userNameQuestion);
    auto *late = new CredentialPromptPresenter(&other, &manager);
    ASSERT_TRUE(late->dialog());
    EXPECT_EQ(late->dialog()->questionLabel()->text(), userNameQuestion);
    // Two presenters now follow the same bridge. One cancel closes the dialog of either, and the
    // closing dialogs must not add cancels of their own, so the count is 1.
    manager.cancelCredential();
    EXPECT_EQ(late->dialog(), nullptr);
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(manager.consecutiveCancels(), 1);
}

// The question appears over the window the host names, not over the presenter's own; when that
// window closes with the question open, the question is cancelled, and the next one comes to the
// presenter's window.
TEST(CredentialPromptHost, AppearsOverTheHostWindowAndEndsWhenItCloses)
{
    CredentialManager manager;
    QWidget main;
    main.show();
    // Made on the heap because it deletes itself on close; a stack object with this attribute
    // would be destroyed twice.
    auto *host = new QWidget;
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->show();
    QPointer<QWidget> hostGuard(host);
    // The function is asked for the window when a question appears. Once the host is deleted, the
    // guard yields null and the presenter falls back to the window it was made with.
    auto *presenter =
        new CredentialPromptPresenter(&main, &manager, [&] { return hostGuard.data(); });

    QFuture<QString> first = manager.showPromptAndWait(u"Password for 'https://h':"_s);
    ASSERT_NE(presenter->dialog(), nullptr);
    EXPECT_EQ(presenter->dialog()->parentWidget(), host);
    EXPECT_EQ(main.findChild<CredentialPromptView *>(), nullptr);

    host->close();
    // Carries out the queued deletion of the host, which also takes its child dialog along.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(hostGuard.isNull());
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_FALSE(manager.isShowingPrompt());
    // The events are served until the future finishes, so the answer may also arrive a little
    // after the window has closed.
    ASSERT_TRUE(serveEventsUntil([&] { return first.isFinished(); }));
    EXPECT_EQ(first.result(), QString());

    QFuture<QString> second = manager.showPromptAndWait(u"Username for 'https://h':"_s);
    ASSERT_NE(presenter->dialog(), nullptr);
    EXPECT_EQ(presenter->dialog()->parentWidget(), &main);
    presenter->dialog()->reject();
    ASSERT_TRUE(serveEventsUntil([&] { return second.isFinished(); }));
    // One cancel from closing the host window and one from rejecting the second dialog.
    EXPECT_EQ(manager.consecutiveCancels(), 2);
}

// The dialog is a window of its own: it takes the engine as it is first shown and follows the
// scheme of that window, also in what it set up before it had an engine.
TEST_F(CredentialPromptTest, TheDialogPaintsWithTheThemeOfItsWindow)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(WindowTheme::engineOf(dialog), &theme.engine());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The scheme is set on the dialog and not on its parent, since the dialog is a window of
        // its own.
        WindowTheme::setScheme(dialog, scheme);
        const ThemeTokens &tokens = theme->tokens(scheme);
        EXPECT_EQ(dialog->palette().color(QPalette::AlternateBase), tokens.panel);
        EXPECT_EQ(dialog->symbol()->color(), tokens.accent);
        EXPECT_EQ(dialog->titleLabel()->palette().color(QPalette::WindowText), tokens.fg);
        EXPECT_EQ(dialog->questionLabel()->palette().color(QPalette::WindowText), tokens.fg2);
    }
}

// Saves one picture of hidden entry and one of plain entry with a question long enough to wrap.
TEST_F(CredentialPromptTest, ScreenshotsLightAndDark)
{
    CredentialPromptView *dialog = ask(passwordQuestion);
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    saveLightAndDarkScreenshots(*dialog, u"credential-prompt-password"_s, dialog->size());
    // The first dialog is confirmed and deleted, so the second picture shows a new dialog and not
    // a reused one.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    settle();

    dialog = ask(u"Username for 'https://git.example.com/some-group/some-rather-long-project-name.git':"_s);
    ASSERT_TRUE(dialog);
    saveLightAndDarkScreenshots(*dialog, u"credential-prompt-user-name"_s, dialog->size());
}

// git asking through the bridge's script, answered in the dialogs as a user would.
TEST_F(CredentialPromptTest, GitCredentialFillGetsTheAnswersTypedInTheDialogs)
{
    // Starting the bridge provides the script that git runs to ask its questions; the path is
    // needed for the environment below.
    manager.start();
    ASSERT_FALSE(manager.askpassScriptPath().isEmpty());
    QProcess git;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"GIT_ASKPASS"_s, manager.askpassScriptPath());
    // Keeps git from falling back to a terminal prompt, which would leave the test waiting for
    // input that does not come. Removing SSH_ASKPASS closes the other fallback.
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    environment.remove(u"SSH_ASKPASS"_s);
    git.setProcessEnvironment(environment);
    git.start(u"git"_s, {u"credential"_s, u"fill"_s});
    // The request is a list of key=value lines ended by an empty line; git asks for what is
    // missing, here the user name and the password.
    git.write("protocol=https\nhost=example.com\n\n");
    git.closeWriteChannel();

    // Waiting has to keep the event loop turning, because both the script's request and the dialog
    // are handled in it. Comparing the text keeps the first dialog from being taken for the
    // second.
    const auto dialogAsking = [this](const QString &question) {
        return serveEventsUntil([&] {
            return presenter->dialog() && presenter->dialog()->questionLabel()->text() == question;
        });
    };
    ASSERT_TRUE(dialogAsking(userNameQuestion));
    CredentialPromptView *dialog = presenter->dialog();
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(dialog->field(), u"alice"_s);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    // Git puts the name just entered into the next question, so seeing alice@ here shows that the
    // first answer reached it.
    ASSERT_TRUE(dialogAsking(u"Password for 'https://alice@example.com':"_s));
    dialog = presenter->dialog();
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dialog->field(), u"s3cret"_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return);

    ASSERT_TRUE(serveEventsUntil([&] { return git.state() == QProcess::NotRunning; }));
    EXPECT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    // Git echoes the request completed with both answers, which shows that neither was altered or
    // cut on the way.
    EXPECT_EQ(git.readAllStandardOutput(),
              QByteArray("protocol=https\nhost=example.com\nusername=alice\npassword=s3cret\n"));
    EXPECT_EQ(manager.consecutiveCancels(), 0);
    EXPECT_EQ(presenter->dialog(), nullptr);
    manager.stop();
    // Stopping only asks the listener to end, so the test waits for it before the fixture destroys
    // the bridge.
    EXPECT_TRUE(manager.waitForListenerToEnd(60s));
}

} // namespace
