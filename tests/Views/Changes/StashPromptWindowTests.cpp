/*
 * Runs the stash prompt from the request that shows it to its dismissal or submission, with a
 * recording callback in place of a real stash. The draft in AppViewModel is the state they share:
 * typing in the field writes it, setting it refills the field, and the callback reads and clears
 * it. Tests call open() to show and focus the window, act on it with keys or clicks, then compare
 * the draft, the recorded messages and the window's visibility. The parameterised suites run the
 * same check for each way to leave the window.
 */
#include "Views/Changes/StashPromptWindowController.h"

#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "Views/Changes/StashPromptWindow.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they are declared and destroyed in reverse. The controller
// therefore goes first, before the app model and the message list its callback uses, and the
// temporary directory goes last, after the preferences whose file lies in it. Keep that order when
// adding a member.
class StashPromptTest : public testing::Test
{
protected:
    StashPromptTest()
    {
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        app = std::make_unique<AppViewModel>(git, *preferences, scheduler);
        // What the menu's stash does: the message is the trimmed draft, else the placeholder.
        controller = std::make_unique<StashPromptWindowController>([this](AppViewModel &model) {
            // A draft of two spaces trims to nothing and records the placeholder, while "named" is
            // recorded as it is. The draft is cleared only after it has been read.
            const QString trimmed = model.stashPromptDraft().trimmed();
            stashed.append(trimmed.isEmpty() ? model.stashPromptPlaceholder() : trimmed);
            model.setStashPromptDraft(QString());
        });
        // Set before a window exists, so the first one must pick up a placeholder that is already
        // there.
        app->setStashPromptPlaceholder(u"WIP_main_14.12.26.11.00.00_aB3xZ"_s);
    }

    // Also serves to show a hidden window again. The wait uses EXPECT because ASSERT cannot be
    // used in a function that returns a value. The window is made active before the field takes
    // the focus, since a widget in an inactive window does not get the keyboard focus yet.
    StashPromptWindow *open()
    {
        controller->showStashPrompt(*app);
        StashPromptWindow *window = controller->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QApplication::setActiveWindow(window);
        window->nameField()->setFocus();
        return window;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    TestThemeEngine theme;
    // As in the program: a window gets the theme as it is first shown.
    WindowTheme windowTheme{theme.engine()};
    std::unique_ptr<AppViewModel> app;
    QStringList stashed;
    std::unique_ptr<StashPromptWindowController> controller;
};

} // namespace

TEST_F(StashPromptTest, TwoRequestsShowOneWindow)
{
    // No window exists until the first request.
    EXPECT_EQ(controller->window(), nullptr);
    StashPromptWindow *first = open();
    QTest::keyClicks(first->nameField(), u"half done"_s);
    // Closing through the controller must keep both the window and the typed text, which the
    // second request then shows again.
    controller->closeStashPromptWindow();
    EXPECT_FALSE(first->isVisible());
    StashPromptWindow *second = open();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->nameField()->text(), u"half done"_s);
    EXPECT_EQ(second->windowTitle(), u"Stash Changes"_s);
    EXPECT_EQ(second->size(), QSize(420, 180));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(second->minimumSize(), second->maximumSize());
}

TEST_F(StashPromptTest, NamesAndPlaceholder)
{
    StashPromptWindow *window = open();
    // The accessor and the object name must lead to the same widget, here and for both buttons
    // below.
    EXPECT_EQ(window->nameField(), window->findChild<TovikTextField *>(u"menu-stash.text-field"_s));
    EXPECT_EQ(window->nameField()->accessibleName(), u"Stash name"_s);
    EXPECT_EQ(window->nameField()->placeholderText(), u"WIP_main_14.12.26.11.00.00_aB3xZ"_s);
    EXPECT_EQ(window->cancelButton(), window->findChild<TButton *>(u"menu-stash.cancel"_s));
    EXPECT_EQ(window->cancelButton()->accessibleName(), u"Cancel stash"_s);
    EXPECT_EQ(window->cancelButton()->kind(), TButtonKind::secondary);
    EXPECT_EQ(window->stashButton(), window->findChild<TButton *>(u"menu-stash.confirm"_s));
    EXPECT_EQ(window->stashButton()->accessibleName(), u"Confirm stash"_s);
    EXPECT_EQ(window->stashButton()->kind(), TButtonKind::primary);
    EXPECT_TRUE(window->stashButton()->isDefault());
    // A fresh placeholder from the next menu request reaches the open window.
    app->setStashPromptPlaceholder(u"WIP_other"_s);
    EXPECT_EQ(window->nameField()->placeholderText(), u"WIP_other"_s);
}

TEST_F(StashPromptTest, TypingWritesTheDraftAndTheDraftFillsTheField)
{
    StashPromptWindow *window = open();
    // Typing comes first so that the field has text to lose; clearing the draft under an empty
    // field would prove nothing.
    QTest::keyClicks(window->nameField(), u"wip login"_s);
    EXPECT_EQ(app->stashPromptDraft(), u"wip login"_s);
    app->setStashPromptDraft(QString());
    EXPECT_EQ(window->nameField()->text(), QString());
}

namespace {

enum class Dismissal { escape, cancelButton, closeButton };

struct DismissCase
{
    std::string name;
    Dismissal how;
    // What is left of the typed "keep me" once the window is hidden.
    QString draftAfter;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const DismissCase &row, std::ostream *os) { *os << row.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StashPromptDismissal : public StashPromptTest, public testing::WithParamInterface<DismissCase>
{
};

} // namespace

TEST_P(StashPromptDismissal, HidesWithoutStashing)
{
    StashPromptWindow *window = open();
    QTest::keyClicks(window->nameField(), u"keep me"_s);
    switch (GetParam().how) {
    case Dismissal::escape:
        // Sent to the field and not to the window, because that is where the user's focus is: the
        // key must have its effect from there.
        QTest::keyClick(window->nameField(), Qt::Key_Escape);
        break;
    case Dismissal::cancelButton:
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        break;
    case Dismissal::closeButton:
        window->close();
        break;
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app->stashPromptDraft(), GetParam().draftAfter);
    EXPECT_TRUE(stashed.isEmpty());
    // Hidden, never destroyed: the next request shows it again.
    EXPECT_EQ(open(), window);
}

// Escape and Cancel discard the draft, while closing the window keeps it for the next request.
INSTANTIATE_TEST_SUITE_P(Ways, StashPromptDismissal,
                         testing::Values(DismissCase{"escape", Dismissal::escape, QString()},
                                         DismissCase{"cancel_button", Dismissal::cancelButton, QString()},
                                         DismissCase{"close_button_keeps_draft", Dismissal::closeButton, u"keep me"_s}),
                         [](const testing::TestParamInfo<DismissCase> &info) { return info.param.name; });

namespace {

enum class Submission { returnInField, enterInField, stashButton };

struct SubmitCase
{
    std::string name;
    Submission how;
    QString typed;
    QString message;
};

void PrintTo(const SubmitCase &row, std::ostream *os) { *os << row.name; }

class StashPromptSubmission : public StashPromptTest, public testing::WithParamInterface<SubmitCase>
{
};

} // namespace

TEST_P(StashPromptSubmission, StashesOnceAndHides)
{
    StashPromptWindow *window = open();
    QTest::keyClicks(window->nameField(), GetParam().typed);
    switch (GetParam().how) {
    case Submission::returnInField:
        QTest::keyClick(window->nameField(), Qt::Key_Return);
        break;
    case Submission::enterInField:
        // The keypad's Enter is a different key code from Return and carries its own modifier, so
        // it needs its own case.
        QTest::keyClick(window->nameField(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Submission::stashButton:
        QTest::mouseClick(window->stashButton(), Qt::LeftButton);
        break;
    }
    // Compares the whole list, so a key answered by both the field and the default button would
    // show up as two messages.
    EXPECT_EQ(stashed, QStringList{GetParam().message});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app->stashPromptDraft(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StashPromptSubmission,
    testing::Values(SubmitCase{"return_blank", Submission::returnInField, u"  "_s, u"WIP_main_14.12.26.11.00.00_aB3xZ"_s},
                    SubmitCase{"keypad_enter", Submission::enterInField, u"named"_s, u"named"_s},
                    SubmitCase{"button_empty", Submission::stashButton, QString(), u"WIP_main_14.12.26.11.00.00_aB3xZ"_s}),
    [](const testing::TestParamInfo<SubmitCase> &info) { return info.param.name; });

TEST_F(StashPromptTest, Renders)
{
    StashPromptWindow *window = open();
    // The test attaches no theme itself; the fixture's windowTheme must have done so when the
    // window was shown.
    EXPECT_EQ(WindowTheme::engineOf(window), &theme.engine());
    EXPECT_EQ(window->palette().color(window->backgroundRole()), theme->tokens(WindowTheme::schemeOf(window)).panel);
    QTest::keyClicks(window->nameField(), u"login form halfway"_s);
    saveLightAndDarkScreenshots(*window, u"stash-prompt-window"_s, QSize(420, 180));
    // Selecting all and deleting empties the field, which brings the placeholder into the last
    // picture.
    QTest::keyClick(window->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->nameField(), Qt::Key_Delete);
    saveScreenshot(*window, u"stash-prompt-window-placeholder-dark"_s);
}
