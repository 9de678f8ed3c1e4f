/*
 * Drives the commit form with keys and clicks against a ChangesPaneViewModel and a fake git
 * service, and checks what reaches git, what the form shows and how it is painted. Input goes from
 * the form into the model, the model runs the commit and push, and its changes come back to the
 * form. Results arrive through the event loop, so tests wait with serveEventsUntil; a git call can
 * be held by name to look at the form while it runs. State the form must open with is set on the
 * model before build().
 */
#include "Views/Changes/ChangesPaneCommit.h"

#include "Models/BranchEntry.h"
#include "Models/ColorContrast.h"
#include "Models/ColorScheme.h"
#include "Models/CommitEntry.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Models/ThemeFonts.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QImage>
#include <QtGui/QTextCursor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The id is the path with "staged:" in front, so "a.txt" gets the id "staged:a.txt", and just one
// side of the status pair is modified.
FileChange stagedAt(const QString &path)
{
    FileChange file;
    file.id = u"staged:"_s + path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

class ChangesPaneCommitFormTest : public testing::Test
{
protected:
    ChangesPaneCommitFormTest()
    {
        repo.path = u"/r"_s;
        // The model reports through this manager, which lets toastTexts() read its messages.
        model.setToastManager(&toasts);
    }
    // Calls still held are failed and the loop is settled here, while the model and the form
    // exist; members are destroyed after this body has run.
    ~ChangesPaneCommitFormTest() override
    {
        git.failPending();
        ManualScheduler::settle();
    }

    // Separate from the constructor so that a test can prepare the model first. The theme is
    // attached before the window is shown. A failed ASSERT leaves just this function: the failure
    // is recorded, but the calling test carries on.
    void build()
    {
        form = std::make_unique<ChangesPaneCommit>(&model);
        WindowTheme::attach(form.get(), &theme.engine());
        form->resize(320, 220);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // HEAD is a commit the upstream already has: amending it and pushing asks first.
    void publishedHead()
    {
        BranchEntry branch;
        branch.name = u"main"_s;
        branch.fullRefName = u"refs/heads/main"_s;
        branch.isCurrent = true;
        UpstreamInfo upstream;
        upstream.name = u"origin/main"_s;
        upstream.remoteName = u"origin"_s;
        branch.upstream = upstream;
        git.branchEntries = {branch};
        CommitEntry previous;
        // Forty digits, the length of a full SHA-1 hash.
        previous.hash = QString(40, u'1');
        previous.subject = u"Old"_s;
        git.commitEntries = {previous};
    }

    // Asks the form for its current tokens, so colour checks hold whatever scheme it is in. The
    // form must have been built.
    const ThemeTokens &tokens() { return ThemePainting::tokensOf(form.get()); }

    QStringList toastTexts()
    {
        QStringList out;
        for (const ToastItem &toast : toasts.toasts())
            out.append(toast.message);
        return out;
    }

    // The order of these members matters. git refers to the object gitService owns, and toasts
    // uses scheduler, so both come second. Destruction runs backwards: the form goes before the
    // model it points to, and the model before the toasts and the service.
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    TestThemeEngine theme;
    ChangesPaneViewModel model{gitService, repo};
    std::unique_ptr<ChangesPaneCommit> form;
};

// Names a token instead of a colour, because the table has no form to ask for its colours; the
// test looks the token up once the form is built.
enum class Tint { fg3, mod, del };

// The counter and the subject change colour at different lengths, so they have separate
// expectations: at 73 the counter takes mod while the subject keeps its colour, and at 81 both
// take del.
struct CounterCase
{
    std::string name;
    QString subject;
    QString counter;
    Tint counterTint;
    bool subjectRed;
    bool submitEnabled;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const CounterCase &row, std::ostream *os) { *os << row.name; }

class CommitFormCounter : public ChangesPaneCommitFormTest, public testing::WithParamInterface<CounterCase>
{
};

} // namespace

TEST_P(CommitFormCounter, CountsGraphemesAndColoursByLength)
{
    build();
    model.setCommitSubject(GetParam().subject);
    EXPECT_EQ(form->counter()->text(), GetParam().counter);
    const Tint tint = GetParam().counterTint;
    EXPECT_EQ(form->counterColor(), tint == Tint::fg3 ? tokens().fg3 : tint == Tint::mod ? tokens().mod : tokens().del);
    // Comparing two booleans makes a row fail in both directions: red where it shouldn't be, or
    // not red where it should.
    EXPECT_EQ(form->subjectTextColor() == tokens().del, GetParam().subjectRed);
    // No file is staged in these rows, so it is the subject that decides whether the button is
    // enabled.
    EXPECT_EQ(form->submitButton()->isEnabled(), GetParam().submitEnabled);
}

// The counter uses fg3 up to 72, mod from 73 to 80 and del from 81, and no length blocks
// submitting. Three spaces and a line break count as 4 but are blank, so the button stays
// disabled. Graphemes are counted, not code units: "e" with a combining accent is two units and
// counts as 1, and the family emoji, four people and three joiners in 11 UTF-16 units, also counts
// as 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommitFormCounter,
    testing::Values(CounterCase{"empty", QString(), u"0/72"_s, Tint::fg3, false, false},
                    CounterCase{"at_72", QString(72, u'a'), u"72/72"_s, Tint::fg3, false, true},
                    CounterCase{"at_73", QString(73, u'a'), u"73/72"_s, Tint::mod, false, true},
                    CounterCase{"at_80", QString(80, u'a'), u"80/72"_s, Tint::mod, false, true},
                    CounterCase{"at_81", QString(81, u'a'), u"81/72"_s, Tint::del, true, true},
                    CounterCase{"blank_with_line_break", u"   \n"_s, u"4/72"_s, Tint::fg3, false, false},
                    CounterCase{"combining_accent", u"e\u0301"_s, u"1/72"_s, Tint::fg3, false, true},
                    CounterCase{"emoji_family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s,
                                u"1/72"_s, Tint::fg3, false, true}),
    [](const testing::TestParamInfo<CounterCase> &info) { return info.param.name; });

TEST_F(ChangesPaneCommitFormTest, FieldsWriteTheModelAndFollowIt)
{
    build();
    QTest::keyClicks(form->subjectField(), u"Fix login"_s);
    EXPECT_EQ(model.commitSubject(), u"Fix login"_s);
    EXPECT_EQ(form->counter()->text(), u"9/72"_s);
    form->descriptionEditor()->setFocus();
    QTest::keyClicks(form->descriptionEditor(), u" "_s);
    // A lone space reaches the model as typed, without trimming.
    EXPECT_EQ(model.commitDescription(), u" "_s);
    QTest::mouseClick(form->amendBox(), Qt::LeftButton);
    EXPECT_TRUE(model.isAmend());
    EXPECT_EQ(form->submitButton()->text(), u"Amend Previous Commit"_s);
    // A successful commit empties the form through the model.
    model.setCommitSubject(QString());
    model.setCommitDescription(QString());
    model.setAmend(false);
    EXPECT_EQ(form->subjectField()->text(), QString());
    EXPECT_EQ(form->descriptionEditor()->toPlainText(), QString());
    EXPECT_FALSE(form->amendBox()->isChecked());
    EXPECT_EQ(form->submitButton()->text(), u"Commit"_s);
}

TEST_F(ChangesPaneCommitFormTest, SubmitCommitsOnceAndWaitsForTheRun)
{
    // Holding the commit leaves it unanswered, so the form can be checked between the click and
    // the result.
    git.hold(u"commit"_s);
    git.fileChanges = {stagedAt(u"a.txt"_s)};
    model.setStagedFiles({stagedAt(u"a.txt"_s)});
    build();
    model.setCommitSubject(u"Fix"_s);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commit"_s) == 1; }));
    EXPECT_FALSE(form->submitButton()->isEnabled());
    // This click lands on a disabled button and must start nothing. The count below is still 1
    // after the call has finished, so heldCount covers finished calls as well as waiting ones.
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    git.finish(u"commit"_s, 0, CommitEntry());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));
    EXPECT_EQ(git.heldCount(u"commit"_s), 1);
    EXPECT_EQ(form->subjectField()->text(), QString());
    // Disabled for another reason now: the run is over, but the subject is empty.
    EXPECT_FALSE(form->submitButton()->isEnabled());
}

// Typed into the description while the commit is being made: the commit holds the clicked message
// and the typed text is still in the form after it; the subject, left alone, is emptied.
TEST_F(ChangesPaneCommitFormTest, TextTypedWhileCommittingStaysInTheForm)
{
    git.hold(u"commit"_s);
    git.fileChanges = {stagedAt(u"a.txt"_s)};
    model.setStagedFiles({stagedAt(u"a.txt"_s)});
    build();
    QTest::keyClicks(form->subjectField(), u"Fix the parser"_s);
    form->descriptionEditor()->setFocus();
    QTest::keyClicks(form->descriptionEditor(), u"It read too far."_s);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commit"_s) == 1; }));

    form->descriptionEditor()->setFocus();
    // Moves to the end so that the new line is added after the committed text and not inside it.
    form->descriptionEditor()->moveCursor(QTextCursor::End);
    QTest::keyClick(form->descriptionEditor(), Qt::Key_Return);
    QTest::keyClicks(form->descriptionEditor(), u"Now it stops."_s);
    git.finish(u"commit"_s, 0, CommitEntry());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));

    // The message is the subject, a blank line and the description as they stood at the click, so
    // the later sentence must be missing from it.
    EXPECT_EQ(git.heldCall(u"commit"_s, 0).arguments.at(1), u"Fix the parser\n\nIt read too far."_s);
    EXPECT_EQ(toastTexts(), QStringList{u"Committed successfully"_s});
    EXPECT_EQ(form->subjectField()->text(), QString());
    // The description is kept whole, with the sentence that was committed as well as the one typed
    // later.
    EXPECT_EQ(form->descriptionEditor()->toPlainText(), u"It read too far.\nNow it stops."_s);
    EXPECT_EQ(model.commitDescription(), u"It read too far.\nNow it stops."_s);
    // A description alone isn't enough to submit; the emptied subject keeps the button disabled.
    EXPECT_FALSE(form->submitButton()->isEnabled());
    saveLightAndDarkScreenshots(*form, u"commit-form-kept-typing"_s, QSize(320, 220));
}

// The push after a commit may wait for a remote for ever: the form takes the next commit as soon
// as the first one is made.
TEST_F(ChangesPaneCommitFormTest, TakesTheNextCommitWhileThePushWaits)
{
    // The push sends the branch the commit was made on.
    git.hasCurrentBranchOverride = true;
    git.currentBranchOverride = u"main"_s;
    // The commit itself isn't held, so it completes while the push behind it waits.
    git.hold(u"pushBranch"_s);
    // git's status holds what the rows show: each commit asks it what is staged.
    git.fileChanges = {stagedAt(u"a.txt"_s)};
    model.setStagedFiles({stagedAt(u"a.txt"_s)});
    build();
    model.setCommitAndPush(true);
    QTest::keyClicks(form->subjectField(), u"First"_s);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The push follows the commit, so once it is held the commit has been made and the form should
    // be empty.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"pushBranch"_s) == 1; }));
    EXPECT_EQ(form->subjectField()->text(), QString());

    git.fileChanges = {stagedAt(u"b.txt"_s)};
    model.setStagedFiles({stagedAt(u"b.txt"_s)});
    // With push off the second commit adds no push of its own, which keeps the count below at 1.
    model.setCommitAndPush(false);
    QTest::keyClicks(form->subjectField(), u"Second"_s);
    EXPECT_TRUE(form->submitButton()->isEnabled());
    saveLightAndDarkScreenshots(*form, u"commit-form-while-pushing"_s, QSize(320, 220));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // isCommitting() can't show that the second commit is done, because the first push keeps it
    // true; the message git received can.
    ASSERT_TRUE(serveEventsUntil([&] { return git.lastCommitMessage == u"Second"_s; }));
    EXPECT_EQ(git.heldCount(u"pushBranch"_s), 1);
    EXPECT_TRUE(model.isCommitting()) << "the first push still waits";
}

TEST_F(ChangesPaneCommitFormTest, EnteringAMergeTurnsPushOffOnce)
{
    build();
    QTest::mouseClick(form->pushBox(), Qt::LeftButton);
    ASSERT_TRUE(model.isCommitAndPush());
    EXPECT_EQ(form->pushBox()->toolTip(), QString());

    model.setRepoState(RepositoryState::merging);
    // The choice is cleared in the model and not just in the box, so going back to a clean state
    // enables the box but doesn't tick it again.
    EXPECT_FALSE(model.isCommitAndPush());
    EXPECT_FALSE(form->pushBox()->isChecked());
    EXPECT_FALSE(form->pushBox()->isEnabled());
    EXPECT_EQ(form->pushBox()->toolTip(), u"Push is disabled during merge/rebase/cherry-pick"_s);
    EXPECT_TRUE(form->amendBox()->isEnabled());

    model.setRepoState(RepositoryState::clean);
    EXPECT_FALSE(model.isCommitAndPush());
    EXPECT_TRUE(form->pushBox()->isEnabled());
    EXPECT_EQ(form->pushBox()->toolTip(), QString());
}

TEST_F(ChangesPaneCommitFormTest, AFormFirstShownWhileRebasingWritesNothing)
{
    model.setRepoState(RepositoryState::rebasing);
    // The spy starts after the state is set and before the form is built, so a write made while
    // building would be counted.
    QSignalSpy writes(&model, &ChangesPaneViewModel::isCommitAndPushChanged);
    build();
    EXPECT_FALSE(form->pushBox()->isEnabled());
    EXPECT_FALSE(form->pushBox()->isChecked());
    EXPECT_EQ(form->pushBox()->toolTip(), u"Push is disabled during merge/rebase/cherry-pick"_s);
    // Going from one unfinished operation to another, with push already off, must not write
    // either.
    model.setRepoState(RepositoryState::merging);
    EXPECT_EQ(writes.count(), 0);
}

namespace {

enum class Answer { continueButton, cancelButton, escape };

// How the question is answered and what must follow. pushed holds texts such as "main to origin",
// and toasts holds just the messages that contain "Amend-push".
struct AmendPushCase
{
    std::string name;
    Answer answer;
    QStringList pushed;
    QStringList toasts;
};

void PrintTo(const AmendPushCase &row, std::ostream *os) { *os << row.name; }

class CommitFormAmendPush : public ChangesPaneCommitFormTest, public testing::WithParamInterface<AmendPushCase>
{
};

// Cancelling gives up the push and not the commit, and the message tells the user so.
const QString cancelledToast =
    u"Amend-push cancelled; your amended commit is saved locally and requires a force push to publish"_s;

} // namespace

TEST_P(CommitFormAmendPush, ResumesTheCommitOnce)
{
    publishedHead();
    build();
    model.setCommitSubject(u"Fix"_s);
    model.setAmend(true);
    model.setCommitAndPush(true);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The alert doesn't have to be up when the click returns, so the test waits for it before
    // touching it.
    ASSERT_TRUE(serveEventsUntil([&] { return form->forcePushAlert() != nullptr; }));
    QMessageBox *alert = form->forcePushAlert();
    EXPECT_EQ(alert->text(), u"Force Push Required"_s);
    EXPECT_EQ(alert->informativeText(), u"The commit you're amending was already pushed. Pushing will require a force "
                                         u"push, which can discard a colleague's work. Continue?"_s);
    switch (GetParam().answer) {
    case Answer::continueButton:
        // Buttons are found by object name, so the test doesn't depend on their labels.
        alert->findChild<QPushButton *>(u"alert.confirm"_s)->click();
        break;
    case Answer::cancelButton:
        alert->findChild<QPushButton *>(u"alert.cancel"_s)->click();
        break;
    case Answer::escape:
        QTest::keyClick(alert, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));
    // Settling after the run has ended gives a second push or a late toast the chance to show up
    // before the lists are compared.
    ManualScheduler::settle();
    EXPECT_FALSE(model.pendingAmendPushConfirmation());
    QStringList pushed;
    for (const MockGitService::PushedBranch &branch : git.pushedBranches)
        pushed.append(branch.name + u" to "_s + branch.remote);
    EXPECT_TRUE(git.pushedRemotes.isEmpty()) << "the amended branch is pushed by its name";
    // The whole list is compared, so pushing the branch twice fails too.
    EXPECT_EQ(pushed, GetParam().pushed);
    EXPECT_EQ(toastTexts().filter(u"Amend-push"_s), GetParam().toasts);
    EXPECT_EQ(form->forcePushAlert(), nullptr);
}

// Escape has to end just as the cancel button does, with no push and one message. The names in
// "main to origin" come from the branch and upstream that publishedHead() sets up.
INSTANTIATE_TEST_SUITE_P(
    Answers, CommitFormAmendPush,
    testing::Values(AmendPushCase{"continue", Answer::continueButton, {u"main to origin"_s}, {}},
                    AmendPushCase{"cancel", Answer::cancelButton, {}, {cancelledToast}},
                    AmendPushCase{"escape", Answer::escape, {}, {cancelledToast}}),
    [](const testing::TestParamInfo<AmendPushCase> &info) { return info.param.name; });

TEST_F(ChangesPaneCommitFormTest, AQuestionAnsweredElsewhereClosesTheAlert)
{
    publishedHead();
    build();
    model.setCommitSubject(u"Fix"_s);
    model.setAmend(true);
    model.setCommitAndPush(true);
    // Committing through the model, without a click, shows that the form raises the alert from the
    // model's state.
    model.commit();
    ASSERT_TRUE(serveEventsUntil([&] { return form->forcePushAlert() != nullptr; }));
    model.cancelPendingWork();
    ASSERT_TRUE(serveEventsUntil([&] { return form->forcePushAlert() == nullptr; }));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCommitting(); }));
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
    EXPECT_TRUE(git.pushedBranches.isEmpty());
    // Nobody answered the question here, so the message about a cancelled push must not appear.
    EXPECT_TRUE(toastTexts().filter(u"Amend-push"_s).isEmpty());
}

namespace {

// The submit button as drawn: its fill beside the label, and the label's strongest pixel.
struct SubmitPixels
{
    QColor fill;
    // A contrast ratio is 1 for two equal colours and can't be lower, so 1 is the starting point
    // for finding the maximum.
    double labelContrast = 1;
};

// The fill has to be read first, because each label pixel is measured against it. The scan covers
// the middle half of the width, columns 80 to 239 in an image 320 wide. Keeping the highest ratio
// picks out the solid part of a letter; smoothed edges mix label and fill and would make the label
// seem fainter than it is.
SubmitPixels submitPixels(QPushButton *button)
{
    const QImage image = button->grab().toImage();
    SubmitPixels pixels;
    // Left of the centred label, inside the frame.
    pixels.fill = image.pixelColor(8, image.height() / 2);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            pixels.labelContrast =
                std::max(pixels.labelContrast, ColorContrast::ratio(image.pixelColor(x, y), pixels.fill));
    return pixels;
}

// The parameter pairs a theme with a scheme. The theme is held by pointer, so it must still exist
// when the test runs.
class CommitFormSubmitLabel : public ChangesPaneCommitFormTest,
                              public testing::WithParamInterface<std::pair<const TovikTheme *, ColorScheme>>
{
};

TEST_P(CommitFormSubmitLabel, ReadsOnItsTintAndFadesWhenDisabled)
{
    const auto [themeToUse, scheme] = GetParam();
    theme->preview(*themeToUse);
    build();
    setScheme(*form, scheme);
    model.setCommitSubject(u"Fix the parser"_s);
    ASSERT_TRUE(form->submitButton()->isEnabled());
    const SubmitPixels enabled = submitPixels(form->submitButton());
    EXPECT_GE(enabled.labelContrast, ColorContrast::bodyText) << enabled.fill.name().toStdString();

    // Emptying the subject is what disables the button, so the second measurement differs from the
    // first in nothing else the test sets.
    model.setCommitSubject(QString());
    ASSERT_FALSE(form->submitButton()->isEnabled());
    const SubmitPixels disabled = submitPixels(form->submitButton());
    // The contrast must drop by more than one whole step of the ratio: an enabled label at 6 needs
    // a disabled one below 5.
    EXPECT_LT(disabled.labelContrast, enabled.labelContrast - 1) << "a disabled label is plainly fainter";
    EXPECT_GE(ColorContrast::ratio(disabled.fill, enabled.fill), 1.2) << "and sits on a paler tint";
}

INSTANTIATE_TEST_SUITE_P(
    Themes, CommitFormSubmitLabel,
    testing::Values(std::pair(&TovikTheme::dala(), ColorScheme::dark), std::pair(&TovikTheme::dala(), ColorScheme::light),
                    std::pair(&TovikTheme::qaghaz(), ColorScheme::light),
                    std::pair(&TovikTheme::kazakhstan(), ColorScheme::dark),
                    std::pair(&TovikTheme::fluor(), ColorScheme::dark)),
    [](const auto &info) {
        // GoogleTest needs unique names within a suite, and one theme appears in both schemes, so
        // the scheme is part of the name.
        const QString name =
            info.param.first->id + (info.param.second == ColorScheme::dark ? u"_dark"_s : u"_light"_s);
        return name.toStdString();
    });

TEST_F(ChangesPaneCommitFormTest, TakesTheThemeOfTheWindowItIsIn)
{
    // Made before its window has a theme, as the program makes it, and themed when it gets one.
    form = std::make_unique<ChangesPaneCommit>(&model);
    // 81 characters is past the limit, so the counter and the subject both have to take del, and
    // one colour checks both.
    model.setCommitSubject(QString(81, u'a'));
    theme->setFontSizeOffset(4);
    WindowTheme::attach(form.get(), &theme.engine());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        WindowTheme::setScheme(form.get(), scheme);
        EXPECT_EQ(form->counterColor(), theme->tokens(scheme).del);
        EXPECT_EQ(form->subjectTextColor(), theme->tokens(scheme).del);
    }
    const QFont body = ThemePainting::themeFont(&theme.engine(), &ThemeFonts::body);
    // If the two sizes were equal, a form that ignored the theme's fonts would pass the next
    // check.
    EXPECT_NE(body.pointSizeF(), ThemeFonts::defaults().body.font().pointSizeF());
    EXPECT_EQ(form->subjectField()->font().pointSizeF(), body.pointSizeF());
    // And it follows the theme's fonts as they change.
    theme->setFontSizeOffset(0);
    // The font is asked for again, because body still holds the size from before the change.
    EXPECT_EQ(form->subjectField()->font().pointSizeF(), ThemePainting::themeFont(&theme.engine(), &ThemeFonts::body).pointSizeF());
}

TEST_F(ChangesPaneCommitFormTest, Screenshot)
{
    build();
    model.setCommitSubject(u"Fix the parser's quoting of paths"_s);
    saveLightAndDarkScreenshots(*form, u"commit-form"_s, QSize(320, 220));
    // Emptying the subject gives the second pair of pictures, with the button disabled.
    model.setCommitSubject(QString());
    saveLightAndDarkScreenshots(*form, u"commit-form-disabled"_s, QSize(320, 220));
    EXPECT_FALSE(form->submitButton()->isEnabled());
}

} // namespace
