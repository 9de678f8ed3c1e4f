/*
 * Drives an interactive rebase sheet with simulated clicks and keys, then checks the result in its
 * entries model, its widgets and the two callbacks given to it. The fixture builds a sheet over
 * three sample commits, and its callbacks collect started plans and count cancels instead of
 * running anything. Edits go from a painted row through the action menu or an inline editor into
 * the model, and the header text, the Start button and the plan handed over are compared with that
 * model. Menus, editors and layout react through posted events, so the tests settle the event
 * queue before they read geometry, visibility or pixels. Some tests grab the rendered widget and
 * compare its pixels, and some also save screenshots.
 */
#include "Views/Rebase/InteractiveRebaseSheet.h"

#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"
#include "ViewModels/RebaseEntriesModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Rebase/ExecStepEditor.h"
#include "Views/Rebase/RebaseRowDelegate.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Posted events such as layout requests go out first, then whatever the event loop has pending, so
// geometry and visibility read afterwards are up to date. It makes one pass and does not wait for
// timers that are due later.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Gives each entry a fresh id, so entries stay distinct even with equal text. The message is left
// unset, and the action keeps the default of RebaseTodoEntry.
RebaseTodoEntry commit(const QString &hash, const QString &subject)
{
    RebaseTodoEntry entry;
    entry.id = QUuid::createUuid();
    entry.hash = hash;
    entry.subject = subject;
    return entry;
}

QList<RebaseTodoEntry> listed()
{
    QList<RebaseTodoEntry> entries{commit(u"1a2b3c4d"_s, u"Fix parser"_s), commit(u"5e6f7a8b"_s, u"Add the todo writer"_s),
                                   commit(u"9c0d1e2f"_s, u"Rename the rebase sheet's rows"_s)};
    // Only the first entry gets a full message: subject, blank line, body and a closing line feed.
    // The reword tests need all four parts to notice a lost body or a trimmed end.
    entries[0].message = u"Fix parser\n\nQuoted names with spaces were cut at the first space.\n"_s;
    return entries;
}

// How far the most visible pixel of a region is from the row's own background (taken at its
// empty right end): text drawn fainter comes closer to it.
int strongestContrast(const QImage &image, const QRect &region)
{
    // Contrast is the sum of the three channel differences, from 0 for a blank region to 765 for
    // black against white. The region is in image pixels, so passing a widget rectangle works at a
    // device pixel ratio of 1.
    const QColor background = image.pixelColor(image.width() - 4, region.center().y());
    int strongest = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            strongest = qMax(strongest, qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                                            + qAbs(c.blue() - background.blue()));
        }
    }
    return strongest;
}

// Member order matters here: the theme, the plan list and the cancel counter are declared before
// the sheet, so they exist when it is built and are destroyed after it. The callbacks capture the
// fixture and write to those members.
class InteractiveRebaseSheetTest : public testing::Test
{
protected:
    InteractiveRebaseSheetTest()
    {
        // The sheet gets its theme before it is first shown. WA_DontShowOnScreen then lets show()
        // run layout and make isVisible() true without putting a window on the screen.
        WindowTheme::attach(&sheet, &theme.engine());
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        sheet.show();
        settle();
    }

    // The rectangle is in the list viewport's coordinates, which is why clicks computed from it
    // are sent to the viewport and not to the list. Ask for it again after rows change, since it
    // is not kept up to date.
    QRect rowRect(int row) const { return list()->visualRect(sheet.entriesModel()->index(row)); }
    QListView *list() const { return sheet.listView(); }

    // A click on the row's painted action label, then the item of the menu it opens.
    void chooseAction(int row, const QString &shortHash, const QString &raw)
    {
        // The label is painted by the delegate and is no widget of its own, so the click is aimed
        // at a point that the delegate works out from the row rectangle.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, RebaseRowDelegate::actionRect(rowRect(row)).center());
        // The one on screen: a closed menu may not be deleted yet.
        QMenu *menu = nullptr;
        for (QMenu *open : sheet.findChildren<QMenu *>(u"rebase-sheet.row."_s + shortHash + u".action"_s)) {
            if (open->isVisible())
                menu = open;
        }
        // A failed ASSERT leaves only this helper, and the calling test runs on. The hash must
        // belong to the commit now at that row, otherwise no visible menu has the expected name.
        ASSERT_NE(menu, nullptr);
        QStringList names;
        for (QAction *action : menu->actions())
            names.append(action->objectName());
        // Row 1 with 5e6f7a8 and drop gives rebase-sheet.row.5e6f7a8.action.drop. Comparing the
        // whole list pins the order of the seven actions as well as their names.
        const QString prefix = u"rebase-sheet.row."_s + shortHash + u".action."_s;
        EXPECT_EQ(names, (QStringList{prefix + u"pick"_s, prefix + u"reword"_s, prefix + u"edit"_s,
                                      prefix + u"squash"_s, prefix + u"fixup"_s, prefix + u"drop"_s,
                                      prefix + u"exec"_s}));
        auto *item = menu->findChild<QAction *>(prefix + raw);
        ASSERT_NE(item, nullptr);
        // Triggering the action from code does not close the menu as a user's click would, so it
        // is closed by hand before the events are settled.
        item->trigger();
        menu->close();
        settle();
    }

    // Hidden editors are left out because a removed or replaced one can still be a child of the
    // sheet until it is deleted. The result is a snapshot: fetch it again after steps are added or
    // removed.
    QList<ExecStepEditor *> execEditors() const
    {
        QList<ExecStepEditor *> editors;
        for (ExecStepEditor *editor : sheet.findChildren<ExecStepEditor *>()) {
            if (editor->isVisible())
                editors.append(editor);
        }
        return editors;
    }

    TestThemeEngine theme;
    QList<RebasePlan> started;
    int cancels = 0;
    // The start callback stores a copy of the plan, so a test can still compare it after the model
    // changes. Neither callback closes the sheet, which lets tests see that Start and Escape leave
    // it open.
    InteractiveRebaseSheet sheet{u"main"_s, listed(), [this](const RebasePlan &plan) { started.append(plan); },
                                 [this] { ++cancels; }};
};

} // namespace

TEST_F(InteractiveRebaseSheetTest, ShowsTheListedCommitsUnderItsHeader)
{
    EXPECT_EQ(sheet.objectName(), u"rebase-sheet"_s);
    EXPECT_EQ(sheet.size(), QSize(600, 500));
    EXPECT_EQ(sheet.entriesModel()->rowCount(), 3);
    EXPECT_EQ(sheet.headerText(), u"Rebase onto \"main\" (3 commits)"_s);
    QTest::mouseClick(sheet.addExecButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.headerText(), u"Rebase onto \"main\" (4 commits)"_s) << "an exec step counts";
    // None of the three subjects carries a fixup! prefix, so there is nothing to autosquash. The
    // rendering test at the end adds such a commit and expects the button to be enabled.
    EXPECT_FALSE(sheet.autosquashButton()->isEnabled());

    // Shown again after edits, it keeps them.
    sheet.hide();
    sheet.show();
    settle();
    EXPECT_EQ(sheet.entriesModel()->rowCount(), 4);
}

TEST_F(InteractiveRebaseSheetTest, DropFromTheMenuDimsTheRowAndPickRestoresIt)
{
    // The scheme is set before the first measurement, so that the brightness values before and
    // after the drop come from the same colours.
    setScheme(sheet, ColorScheme::dark);
    settle();
    const QRect row = rowRect(1);
    // Adds up the columns left of the subject: padding, action, gap, hash, gap. The sample is 120
    // wide and leaves out 4 pixels at the top and bottom, which keeps the row's edges out of the
    // measurement.
    const QRect subject(row.left() + RebaseRowDelegate::paddingX + RebaseRowDelegate::actionWidth
                            + 2 * RebaseRowDelegate::spacing + RebaseRowDelegate::hashWidth,
                        row.top() + 4, 120, row.height() - 8);
    const int before = strongestContrast(list()->viewport()->grab().toImage(), subject);

    chooseAction(1, u"5e6f7a8"_s, u"drop"_s);
    EXPECT_EQ(sheet.entriesModel()->entries().at(1).action, RebaseAction::drop);
    EXPECT_EQ(sheet.headerText(), u"Rebase onto \"main\" (3 commits)"_s) << "a dropped commit counts";
    const int dropped = strongestContrast(list()->viewport()->grab().toImage(), subject);
    // Opacity 0.4 leaves about 40 percent of the contrast, and the limit of 60 percent leaves room
    // for antialiasing. A contrast of 400, for instance, should fall to about 160 and must stay
    // below 240.
    EXPECT_LT(dropped, before * 6 / 10) << "drawn at 0.4 opacity";

    chooseAction(1, u"5e6f7a8"_s, u"pick"_s);
    // Full strength again (the row is selected now, which tints it a little).
    EXPECT_GT(strongestContrast(list()->viewport()->grab().toImage(), subject), before * 9 / 10);
}

// git's exec line names no commit: choosing Exec on a commit must not take the commit's place.
TEST_F(InteractiveRebaseSheetTest, ExecFromTheMenuKeepsTheCommitAndAddsAStepAfterIt)
{
    EXPECT_TRUE(execEditors().isEmpty());
    // Copied by value before the menu is used, so the later comparison is with the old state and
    // not with the row as it is after the change.
    const RebaseTodoEntry first = sheet.entriesModel()->entries().at(0);
    chooseAction(0, u"1a2b3c4"_s, u"exec"_s);
    ASSERT_EQ(sheet.entriesModel()->rowCount(), 4);
    EXPECT_EQ(sheet.entriesModel()->entries().at(0), first) << "the commit keeps its row and its pick";
    EXPECT_EQ(sheet.entriesModel()->entries().at(1).action, RebaseAction::exec);
    EXPECT_EQ(sheet.headerText(), u"Rebase onto \"main\" (4 commits)"_s);
    const QList<ExecStepEditor *> editors = execEditors();
    ASSERT_EQ(editors.size(), 1);
    // The editor's geometry is relative to its parent and the row rectangle to the viewport, so
    // this comparison takes both to have the same origin.
    EXPECT_TRUE(rowRect(1).contains(editors[0]->geometry().center()));
    EXPECT_EQ(editors[0]->field()->text(), QString());
    EXPECT_EQ(editors[0]->field()->placeholderText(), u"Command"_s);
    // The new step can be typed into at once. focusWidget() reports the child chosen for focus
    // even when the window is not active, which hasFocus() would not do.
    EXPECT_EQ(sheet.focusWidget(), editors[0]->field());
    EXPECT_FALSE(sheet.startButton()->isEnabled()) << "an exec step without a command";

    QTest::keyClicks(editors[0]->field(), u"make test"_s);
    EXPECT_EQ(sheet.entriesModel()->entries().at(1).execCommand, u"make test"_s);
    EXPECT_TRUE(sheet.startButton()->isEnabled());
    QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1);
    // A commit line holds the action, the full eight-character hash and the subject, while an exec
    // line holds only its command. The new step stands directly after the first commit, so make
    // test runs before the second one is applied.
    EXPECT_EQ(RebasePlan::todoText(started[0].entries),
              u"pick "_s + first.hash + u' ' + first.subject + u"\nexec make test\n"_s
                  + u"pick 5e6f7a8b Add the todo writer\npick 9c0d1e2f Rename the rebase sheet's rows\n"_s);
}

// A pasted line feed would add a todo line the user never saw: Start waits for one line.
TEST_F(InteractiveRebaseSheetTest, StartWaitsForEveryExecStepToHoldOneCommandLine)
{
    // This button appends the step after the three commits, at index 3, whereas Exec in a row's
    // menu inserts it after that row.
    QTest::mouseClick(sheet.addExecButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(execEditors().size(), 1);
    TovikTextField *field = execEditors()[0]->field();
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_EQ(field->toolTip(), u"Exec command must be one line"_s);

    QGuiApplication::clipboard()->setText(u"make\nrm x"_s);
    field->setFocus();
    field->paste();
    // The model stores the line feed instead of cutting or replacing it. Start is therefore held
    // back by the check on the command, and the user's text is not changed behind their back.
    EXPECT_EQ(sheet.entriesModel()->entries().at(3).execCommand, u"make\nrm x"_s) << "kept as typed";
    EXPECT_FALSE(sheet.startButton()->isEnabled());

    // Selecting everything first makes the typed command replace the pasted one. Without it the
    // text would be added to the two lines and Start would stay disabled.
    field->selectAll();
    QTest::keyClicks(field, u"make test"_s);
    EXPECT_TRUE(sheet.startButton()->isEnabled());
    EXPECT_TRUE(field->toolTip().isEmpty());

    // Its remove button removes that step only.
    QTest::mouseClick(execEditors()[0]->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet.entriesModel()->rowCount(), 3);
    EXPECT_TRUE(execEditors().isEmpty());
}

TEST_F(InteractiveRebaseSheetTest, StartHandsThePlanOfTheEditedListInOrder)
{
    RebaseEntriesModel &model = *sheet.entriesModel();
    // Moves the third row to the front, which gives the order 9c0d1e2, 1a2b3c4, 5e6f7a8. The rows
    // and hashes in the next three calls follow this new order.
    ASSERT_TRUE(model.moveRows({}, 2, 1, {}, 0));
    chooseAction(2, u"5e6f7a8"_s, u"drop"_s);
    chooseAction(1, u"1a2b3c4"_s, u"drop"_s);
    chooseAction(0, u"9c0d1e2"_s, u"drop"_s);
    // Three dropped commits leave nothing to run. An exec step with a command is enough to make
    // the plan startable again, as the next lines show.
    EXPECT_FALSE(sheet.startButton()->isEnabled()) << "only drops";
    QTest::mouseClick(sheet.addExecButton(), Qt::LeftButton);
    settle();
    QTest::keyClicks(execEditors().at(0)->field(), u"make test"_s);
    ASSERT_TRUE(sheet.startButton()->isEnabled());

    QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].onto, u"main"_s);
    // Dropped commits are handed over too: the plan has four entries, three drops and the exec
    // step, in the order of the list.
    EXPECT_EQ(started[0].entries, model.entries());
    ASSERT_EQ(started[0].entries.size(), 4);
    EXPECT_EQ(started[0].entries[0].subject, u"Rename the rebase sheet's rows"_s);
    EXPECT_EQ(started[0].entries[3].execCommand, u"make test"_s);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(sheet.isVisible()) << "the presenter closes it";
}

// Typed into the whole message, a new subject keeps the body as it was, to the last line end.
TEST_F(InteractiveRebaseSheetTest, AnEditedSubjectIsSavedWithTheWholeBody)
{
    // The row is set to reword first, and then the painted edit button is clicked to open the
    // editor on the commit's message.
    chooseAction(0, u"1a2b3c4"_s, u"reword"_s);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, RebaseRowDelegate::editButtonRect(rowRect(0)).center());
    RewordMessageDialog *editor = sheet.rewordEditor();
    ASSERT_NE(editor, nullptr);
    // A window of its own: the program gives it the theme when it is shown.
    WindowTheme::attach(editor, &theme.engine());
    saveLightAndDarkScreenshots(*editor, u"rebase-reword-editor"_s, editor->size());
    // Ctrl+Home goes to the start of the text and End to the end of its first line, so the typed
    // words land after the subject and before the blank line.
    QTest::keyClick(editor->editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor->editor(), Qt::Key_End);
    QTest::keyClicks(editor->editor(), u" - subject edited"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(sheet.entriesModel()->entries().at(0).rewordMessage,
              u"Fix parser - subject edited\n\nQuoted names with spaces were cut at the first space.\n"_s);
}

// git refuses a plan whose first step joins a commit to nothing: Start is not offered, and the
// sheet says why.
TEST_F(InteractiveRebaseSheetTest, APlanThatBeginsWithASquashOrFixupIsNotStartedAndSaysWhy)
{
    const QString why = u"The first commit cannot be squashed or fixed up: there is no earlier commit in the rebase "
                        u"to combine it with."_s;
    QLabel *refusal = sheet.startRefusalLabel();
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->objectName(), u"rebase-sheet.start-refusal"_s);
    EXPECT_FALSE(refusal->isVisible());
    // The height without the refusal is kept as a baseline: the list gives up room while the label
    // shows and must get exactly that room back once it is hidden.
    const int listHeight = list()->height();

    chooseAction(0, u"1a2b3c4"_s, u"squash"_s);
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), why);
    // The whole sentence is on the sheet, above the buttons.
    EXPECT_TRUE(sheet.rect().contains(refusal->geometry()));
    // A wrapped label can be squeezed below the height its text needs, which would cut the
    // sentence. heightForWidth() gives the height needed at the present width.
    EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width()));
    EXPECT_LT(refusal->geometry().bottom(), sheet.startButton()->geometry().top());
    EXPECT_LT(list()->height(), listHeight);
    // Tries both ways to start, the mouse and the Return key, since a disabled button must not be
    // passed by through the keyboard.
    QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(started.isEmpty());
    saveLightAndDarkScreenshots(sheet, u"rebase-sheet-first-squash"_s, sheet.size());

    // A dropped first row leaves the next one first.
    chooseAction(0, u"1a2b3c4"_s, u"drop"_s);
    // Row 0 is dropped, so the fixup on row 1 has no earlier commit to join. The check thus looks
    // at the first commit that is kept, not at the first row.
    chooseAction(1, u"5e6f7a8"_s, u"fixup"_s);
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_EQ(refusal->text(), why);

    // With row 0 picked again the fixup on row 1 has a target. Start comes back and the plan keeps
    // the fixup.
    chooseAction(0, u"1a2b3c4"_s, u"pick"_s);
    EXPECT_TRUE(sheet.startButton()->isEnabled());
    EXPECT_FALSE(refusal->isVisible());
    EXPECT_EQ(list()->height(), listHeight);
    QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].entries.at(1).action, RebaseAction::fixup);
}

TEST_F(InteractiveRebaseSheetTest, EscapeCancelsWithoutStartingOrClosing)
{
    // Escape only reports the wish to cancel: the callback runs once and the sheet stays up.
    // dismiss() is what hides it, and it does not report a second cancel.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(sheet.isVisible());
    sheet.dismiss();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(cancels, 1);
}

// One run of the reword editor. An empty optional means that no reword message is held, which
// differs from holding an empty text; the editor then shows the commit's own message.
struct RewordCase
{
    const char *name;
    std::optional<QString> saved;
    QString shownFirst;
    QString typed;
    bool save;
    bool saveEnabled;
    std::optional<QString> stored;
};

// gtest prints this name in place of the raw bytes of the struct when a case fails.
void PrintTo(const RewordCase &c, std::ostream *os) { *os << c.name; }

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class RewordEditor : public InteractiveRebaseSheetTest, public testing::WithParamInterface<RewordCase> {};

TEST_P(RewordEditor, EditsTheMessageOfTheRewordedCommit)
{
    const RewordCase &c = GetParam();
    chooseAction(0, u"1a2b3c4"_s, u"reword"_s);
    // The saved message is set by entry id, not by row. It has to be in the model before the
    // editor opens, because the editor's first text is checked against it.
    const QUuid id = sheet.entriesModel()->entries().at(0).id;
    if (c.saved)
        sheet.entriesModel()->setRewordMessage(id, *c.saved);
    // The painted edit button of the row.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, RebaseRowDelegate::editButtonRect(rowRect(0)).center());
    RewordMessageDialog *editor = sheet.rewordEditor();
    ASSERT_NE(editor, nullptr);
    // The id of the entry being reworded is held while its editor is open and is empty again after
    // both Save and Escape.
    EXPECT_EQ(sheet.rewordingEntryId(), id);
    EXPECT_EQ(editor->size(), QSize(450, 250));
    auto *text = editor->findChild<QPlainTextEdit *>(u"rebase-sheet.reword-text"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), c.shownFirst);
    EXPECT_GE(text->height(), 100);

    text->setPlainText(c.typed);
    auto *save = editor->findChild<TButton *>(u"rebase-sheet.reword-save"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->isEnabled(), c.saveEnabled);
    // In the blank case this clicks a disabled button, which must change nothing. The editor is
    // then still open, and the Escape below closes it.
    if (c.save)
        QTest::mouseClick(save, Qt::LeftButton);
    // A disabled Save leaves the editor open: Escape closes it.
    if (sheet.rewordEditor() && sheet.rewordEditor()->isVisible())
        QTest::keyClick(text, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(sheet.rewordingEntryId().has_value());
    EXPECT_EQ(sheet.entriesModel()->entries().at(0).rewordMessage, c.stored);
    // Leaving the editor without saving drops only the typed text; the row is still marked reword.
    EXPECT_EQ(sheet.entriesModel()->entries().at(0).action, RebaseAction::reword);
    EXPECT_EQ(cancels, 0) << "Escape in the editor is the editor's";
}

// The four cases cover a message stored with its outer spaces, an earlier saved message shown in
// place of the commit's own, a text of only white space that disables Save, and a cancel that
// leaves the earlier message as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewordEditor,
    testing::Values(RewordCase{"whole_message_first_saved_untrimmed", std::nullopt,
                               u"Fix parser\n\nQuoted names with spaces were cut at the first space.\n"_s, u"  x  "_s,
                               true, true, u"  x  "_s},
                    RewordCase{"saved_message_first", u"Fix the parser\n\nBody"_s, u"Fix the parser\n\nBody"_s,
                               u"Other"_s, true, true, u"Other"_s},
                    RewordCase{"blank_cannot_be_saved", std::nullopt,
                               u"Fix parser\n\nQuoted names with spaces were cut at the first space.\n"_s, u" \n "_s,
                               true, false, std::nullopt},
                    RewordCase{"cancel_stores_nothing", u"kept"_s, u"kept"_s, u"changed"_s, false, true, u"kept"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// The sheet and its hairlines take the colours of its window's theme, in the window's scheme.
TEST_F(InteractiveRebaseSheetTest, FillsWithThePanelAndDividesWithTheStrokeOfItsWindowsTheme)
{
    theme->saveSnapshot();
    theme->preview(TovikTheme::shoq());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        WindowTheme::setScheme(&sheet, scheme);
        settle();
        const ThemeTokens &tokens = scheme == ColorScheme::light ? TovikTheme::shoq().palette.light
                                                                 : TovikTheme::shoq().palette.dark;
        const QImage image = sheet.grab().toImage();
        // Samples the middle column, and at y = 4 the strip above the header's content, where the
        // bare panel colour is expected.
        const int x = sheet.width() / 2;
        const QColor panel = image.pixelColor(x, 4);
        EXPECT_EQ(panel.rgb(), tokens.panel.rgb()) << int(scheme);
        // The stroke colour is translucent, so its visible colour is a blend with the panel. With
        // alpha 0.1, a stroke channel of 1.0 over 0.2 gives 0.1 + 0.18 = 0.28.
        const auto over = [&](double top, double under) {
            return top * tokens.stroke.alphaF() + under * (1 - tokens.stroke.alphaF());
        };
        // The hairlines are the pixel rows directly above and below the list. QRect::bottom() is
        // the last row inside the rectangle, hence the + 1.
        for (const int y : {list()->geometry().top() - 1, list()->geometry().bottom() + 1}) {
            const QColor line = image.pixelColor(x, y);
            // Two steps of an 8-bit channel are allowed, because the blend is rounded when it is
            // painted.
            EXPECT_NEAR(line.redF(), over(tokens.stroke.redF(), tokens.panel.redF()), 2.0 / 255) << int(scheme) << " " << y;
            EXPECT_NEAR(line.greenF(), over(tokens.stroke.greenF(), tokens.panel.greenF()), 2.0 / 255) << int(scheme);
            EXPECT_NEAR(line.blueF(), over(tokens.stroke.blueF(), tokens.panel.blueF()), 2.0 / 255) << int(scheme);
        }
    }
    theme->revert();
}

TEST_F(InteractiveRebaseSheetTest, RendersTheTodoList)
{
    QList<RebaseTodoEntry> entries = listed();
    entries.append(commit(u"3a4b5c6d"_s, u"fixup! Fix parser"_s));
    // A sheet of its own, since the fixture's has three commits and another target. It gets no
    // callbacks, so nothing in this test may press Start or Escape.
    InteractiveRebaseSheet shown(u"origin/main"_s, entries, nullptr, nullptr);
    WindowTheme::attach(&shown, &theme.engine());
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.show();
    settle();
    RebaseEntriesModel &model = *shown.entriesModel();
    model.setAction(1, RebaseAction::reword);
    model.setAction(2, RebaseAction::drop);
    model.setAction(3, RebaseAction::fixup);
    model.appendExec();
    // The first appended step lands at index 4 and gets a command. The second, at index 5, stays
    // empty and is the one that keeps Start disabled.
    model.setExecCommand(4, u"make test"_s);
    model.appendExec();
    settle();
    saveLightAndDarkScreenshots(shown, u"rebase-sheet"_s, shown.size());
    EXPECT_TRUE(shown.autosquashButton()->isEnabled());
    EXPECT_FALSE(shown.startButton()->isEnabled()) << "the last exec step has no command";
}
