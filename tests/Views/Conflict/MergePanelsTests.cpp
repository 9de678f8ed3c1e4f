/*
 * Checks how conflict hunks become list rows, and how a merge view over a real temporary file
 * reacts to clicks, keys and loading. The row tests build a view model straight from parsed text
 * and compare rows as short strings. The fixture tests write app.py, open the view through
 * openView, which waits for loading, then find widgets by object name and compare the output list
 * with the model's decisions. Hunk indexes tie it together: row identifiers and decisions count
 * clean hunks too, while the conflict index and counter count conflicts alone. A test that needs
 * other file contents must write them before openView or call retryLoad.
 */
#include "Views/Conflict/MergePanelsView.h"

#include "ViewModels/ConflictParser.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineListView.h"
#include "Views/Conflict/MergeLineRowLayout.h"
#include "Views/Conflict/MergeOutputPanel.h"
#include "Views/Conflict/MergeSidePanel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "support/FakeGitService.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Skips the loading step: the hunks are parsed from the given text and set directly, so the row
// tests need neither a file nor an event loop. The decisions come from the same hunk list, which
// keeps their hunk indexes in step with the rows.
std::shared_ptr<ConflictResolutionViewModel> modelOver(const QString &text)
{
    ConflictEntry conflict;
    conflict.path = u"app.py"_s;
    auto model = std::make_shared<ConflictResolutionViewModel>(RepoEntry{}, conflict, std::make_shared<FakeGitService>());
    const QList<ConflictHunk> hunks = ConflictParser::parse(text);
    model->setHunks(hunks);
    model->setDecisions(ConflictResolutionViewModel::defaultDecisions(hunks));
    return model;
}

// One row of a list as short text: "<number> <text> [on|off|-] <identifier>".
QStringList rowsOf(MergeLineListModel &rows)
{
    QStringList texts;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QModelIndex index = rows.index(r);
        // An invalid value means the row has no checkbox, as on clean lines and in the output; it
        // must be told apart from false, which is a clear box. Calling toBool alone would show
        // both as "off".
        const QVariant on = index.data(MergeLineListModel::IsOnRole);
        texts.append(QString::number(index.data(MergeLineListModel::LineNumberRole).toLongLong()) + u' '
                     + index.data().toString() + u' ' + (on.isValid() ? (on.toBool() ? u"on"_s : u"off"_s) : u"-"_s)
                     + u' ' + index.data(MergeLineListModel::IdentifierRole).toString());
    }
    return texts;
}

} // namespace

// The text gives three hunks: clean lines a and b as hunk 0, then two conflicts as hunks 1 and 2.
// Nothing stands between the conflicts, so no clean hunk comes between them and z gets the
// identifier 2.0.
TEST(MergeLineRows, SideRowsPointIntoTheHunksWithNumbersRestartingPerHunk)
{
    auto model = modelOver(u"a\nb\n<<<<<<< L\nx1\nx2\n||||||| B\nbase\n=======\ny\n>>>>>>> R\n<<<<<<< L\nz\n=======\n>>>>>>> R"_s);
    MergeLineListModel ours(MergeLineListModel::Side::ours, model.get());
    MergeLineListModel theirs(MergeLineListModel::Side::theirs, model.get());
    // The testers watch the models through the later changes too, so a wrong signal or index after
    // a toggle fails here as well as a wrong first state.
    QAbstractItemModelTester oursTester(&ours);
    QAbstractItemModelTester theirsTester(&theirs);

    EXPECT_EQ(rowsOf(ours), (QStringList{u"1 a - merge-editor.ours.line.0.0"_s, u"2 b - merge-editor.ours.line.0.1"_s,
                                         u"1 x1 on merge-editor.ours.line.1.0"_s, u"2 x2 on merge-editor.ours.line.1.1"_s,
                                         u"1 z on merge-editor.ours.line.2.0"_s}));
    // The base is shown nowhere; a side without lines gives no row.
    EXPECT_EQ(rowsOf(theirs), (QStringList{u"1 a - merge-editor.theirs.line.0.0"_s, u"2 b - merge-editor.theirs.line.0.1"_s,
                                           u"1 y off merge-editor.theirs.line.1.0"_s}));
    // Rows 0 and 1 hold a and b of hunk 0, so hunk 1 starts at row 2.
    EXPECT_EQ(ours.firstRowOfHunk(1), 2);
    // Their side of hunk 2 has no lines and therefore no first row, which is reported as -1.
    EXPECT_EQ(theirs.firstRowOfHunk(2), -1);

    // The arguments are the hunk and the line within it, so this ticks y. The row is read again
    // from the same list model, which shows that it follows the view model without being rebuilt.
    model->toggleTheirs(1, 0);
    EXPECT_EQ(rowsOf(theirs).value(2), u"1 y on merge-editor.theirs.line.1.0"_s);
    // A conflict without decision shows its boxes clear.
    model->setDecisions({});
    // Lines of ours are on only through a decision. With the decisions gone, x1 reads "off" and
    // not "-", because it still belongs to a conflict and keeps its box.
    EXPECT_EQ(rowsOf(ours).value(2), u"1 x1 off merge-editor.ours.line.1.0"_s);

    // Focus goes by hunk, not by row: row 3 is x2, the second line of hunk 1, and is focused with
    // it, while row 0 lies in hunk 0.
    ours.setFocusedHunk(1);
    EXPECT_TRUE(ours.index(3).data(MergeLineListModel::IsFocusedRole).toBool());
    EXPECT_FALSE(ours.index(0).data(MergeLineListModel::IsFocusedRole).toBool());
}

// A file that ends in a line feed ends in an empty line, and each side shows it as a row of its own.
TEST(MergeLineRows, AFinalLineFeedGivesAnEmptyLastRowOnEachSide)
{
    // Ours has the rows a, x, b and an empty one, theirs a, y1, y2, b and an empty one. The shared
    // tail thus starts at row 2 for ours and at row 3 for theirs, hence the different offsets
    // below.
    auto model = modelOver(u"a\n<<<<<<< L\nx\n=======\ny1\ny2\n>>>>>>> R\nb\n"_s);
    MergeLineListModel ours(MergeLineListModel::Side::ours, model.get());
    MergeLineListModel theirs(MergeLineListModel::Side::theirs, model.get());
    QAbstractItemModelTester oursTester(&ours);
    EXPECT_EQ(rowsOf(ours).mid(2), (QStringList{u"1 b - merge-editor.ours.line.2.0"_s, u"2  - merge-editor.ours.line.2.1"_s}));
    EXPECT_EQ(rowsOf(theirs).mid(3), (QStringList{u"1 b - merge-editor.theirs.line.2.0"_s,
                                                  u"2  - merge-editor.theirs.line.2.1"_s}));

    // A conflict that ends the file, then the final line feed: one empty clean line after it.
    auto ending = modelOver(u"a\n<<<<<<< L\nx\n=======\ny\n>>>>>>> R\n"_s);
    // The trailing piece forms hunk 2 with a single empty line, numbered 1 because numbers restart
    // with each hunk.
    MergeLineListModel endingOurs(MergeLineListModel::Side::ours, ending.get());
    EXPECT_EQ(rowsOf(endingOurs), (QStringList{u"1 a - merge-editor.ours.line.0.0"_s, u"1 x on merge-editor.ours.line.1.0"_s,
                                               u"1  - merge-editor.ours.line.2.0"_s}));
}

// One input text with the output rows expected under the default decisions. The name serves as the
// test's suffix, so it must be unique in the suite and hold only letters, digits and underscores.
struct OutputCase
{
    const char *name;
    QString text;
    QStringList rows;
};

// GoogleTest prints parameters through this operator, so a failure shows the short name in place
// of the whole text and its rows.
std::ostream &operator<<(std::ostream &os, const OutputCase &c)
{
    return os << c.name;
}

class MergeOutputRows : public testing::TestWithParam<OutputCase>
{
};

// Output rows come from the composed text and not from the hunks. Their identifiers therefore keep
// 0 as the hunk part, and line numbers run on through the whole file.
TEST_P(MergeOutputRows, AreTheComposedLinesWithEmptyPiecesKept)
{
    auto model = modelOver(GetParam().text);
    MergeLineListModel output(MergeLineListModel::Side::output, model.get());
    QAbstractItemModelTester tester(&output);
    EXPECT_EQ(rowsOf(output), GetParam().rows);
}

// The row count is the number of line feeds in the composed text plus one: "" gives one row, "a\n"
// two and "a\n\n" three. In the last case z follows the conflict in a hunk of its own, yet gets
// number 2 and identifier 0.1, since the output is numbered as one text.
INSTANTIATE_TEST_SUITE_P(
    Texts, MergeOutputRows,
    testing::Values(OutputCase{"Empty", u""_s, {u"1  - merge-editor.output.line.0.0"_s}},
                    OutputCase{"FinalLineFeed", u"a\n"_s,
                               {u"1 a - merge-editor.output.line.0.0"_s, u"2  - merge-editor.output.line.0.1"_s}},
                    OutputCase{"EmptyLastLine", u"a\n\n"_s,
                               {u"1 a - merge-editor.output.line.0.0"_s, u"2  - merge-editor.output.line.0.1"_s,
                                u"3  - merge-editor.output.line.0.2"_s}},
                    OutputCase{"OnlyALineFeed", u"\n"_s,
                               {u"1  - merge-editor.output.line.0.0"_s, u"2  - merge-editor.output.line.0.1"_s}},
                    OutputCase{"ConflictThenFinalLineFeed", u"<<<<<<<\nx\n=======\ny\n>>>>>>>\n"_s,
                               {u"1 x - merge-editor.output.line.0.0"_s, u"2  - merge-editor.output.line.0.1"_s}},
                    OutputCase{"TwoLines", u"a\nb"_s,
                               {u"1 a - merge-editor.output.line.0.0"_s, u"2 b - merge-editor.output.line.0.1"_s}},
                    OutputCase{"ConflictComposedAsOurs", u"<<<<<<<\nx\n=======\ny\n>>>>>>>\nz"_s,
                               {u"1 x - merge-editor.output.line.0.0"_s, u"2 z - merge-editor.output.line.0.1"_s}}),
    [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

namespace {

// Two conflicts far apart, so a move scrolls, between clean lines.
QByteArray sampleFile()
{
    // Parses into five hunks: 0 is the import line, 1 the first conflict with two lines of ours
    // and three of theirs, 2 the sixty values, 3 the second conflict with one line against two,
    // and 4 the rest. This is why tests address the conflicts as 1 and 3. Changing the line counts
    // here changes expected rows and selections further down.
    QByteArray text = "import os\n<<<<<<< HEAD\ndef load(path):\n    return open(path).read()\n=======\n"
                      "def load(path, encoding=\"utf-8\"):\n    with open(path, encoding=encoding) as f:\n"
                      "        return f.read()\n>>>>>>> feature/encoding\n";
    for (int i = 0; i < 60; ++i)
        text += "value_" + QByteArray::number(i) + " = " + QByteArray::number(i * 3) + "\n";
    // The final line feed matters: it gives the output the empty last row that the loading test
    // expects.
    text += "<<<<<<< HEAD\nTIMEOUT = 30\n=======\nTIMEOUT = 60\nRETRIES = 3\n>>>>>>> feature/encoding\nprint(load(\"x\"))\n";
    // Enough lines below the last conflict for it to reach the top of a list.
    for (int i = 0; i < 60; ++i)
        text += "print(value_" + QByteArray::number(i) + ")\n";
    return text;
}

// Holds the repository folder, the fake git service and the view. The constructor only prepares
// them, and the view pointer stays null until openView, so a test can first replace the file or
// choose another conflict.
class MergePanelsTest : public testing::Test
{
protected:
    MergePanelsTest()
    {
        // The keys are the blob hashes that openView puts into the conflict entry, so the two
        // places have to be changed together.
        git->blobs = {{u"1f0c2d9e8b7a"_s, u"ours"_s}, {u"9a8b7c6d5e4f"_s, u"theirs"_s}};
        // The commit hashes differ from the blob hashes on purpose: a subtitle built from the
        // wrong one cannot pass.
        git->sides = ConflictSides{RepositoryState::merging, u"c0ffee1234567890"_s, u"5eed5eed0000"_s, std::nullopt};
        QFile file(folder.filePath(u"app.py"_s));
        // EXPECT is used because GoogleTest's fatal ASSERT macros cannot be used in a constructor.
        // The file is flushed and closed when the local QFile goes out of scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sampleFile());
    }

    // They deleted the file (UD); ours changed it and is what the working tree holds.
    ConflictResolutionView &openDeleteModifyView()
    {
        QFile file(folder.filePath(u"app.py"_s));
        // Truncate drops the sample text the constructor wrote. The explicit close puts the new
        // bytes on disk before the view loads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("import os\nprint(\"keep me\")\n");
        file.close();
        ConflictEntry conflict;
        conflict.path = u"app.py"_s;
        // The conflict type and the hash left unset for theirs together describe the missing side;
        // only the hash of ours is filled in.
        conflict.conflictType = ConflictType::deletedByThem;
        conflict.oursHash = u"1f0c2d9e8b7a"_s;
        return openView(conflict);
    }

    // Opens the view on app.py, by default as a conflict with a blob on both sides, and returns
    // once loading has ended. The accessors and helpers below dereference the view, so a test has
    // to call this first.
    ConflictResolutionView &openView(std::optional<ConflictEntry> given = std::nullopt)
    {
        RepoEntry repo;
        repo.path = folder.path();
        ConflictEntry conflict;
        conflict.path = u"app.py"_s;
        conflict.oursHash = u"1f0c2d9e8b7a"_s;
        conflict.theirsHash = u"9a8b7c6d5e4f"_s;
        if (given)
            conflict = *given;
        model = std::make_shared<ConflictResolutionViewModel>(repo, conflict, git);
        view = std::make_unique<ConflictResolutionView>(model);
        // The theme is attached after construction and before the first show, so the panels must
        // pick up an engine they did not have while being built.
        WindowTheme::attach(view.get(), &theme.engine());
        // Lets the view count as shown, with real layout and isVisible answers, without a window
        // appearing on the desktop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1000, 700);
        view->show();
        // Both conditions are needed: hasLoaded says that a result arrived, and isLoading says
        // that no further load is running. The wait turns the event loop for up to ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->hasLoaded() && !model->isLoading(); }, 10000));
        // With no scroll animation a click on next or prev has its final position at once, so
        // tests can read the first visible row right after it.
        panels()->setScrollDuration(0);
        // Delivers layout and paint work still queued, since later clicks depend on final row
        // rectangles.
        QCoreApplication::processEvents();
        return *view;
    }

    MergePanelsView *panels() const { return view->mergePanels(); }
    MergeLineListView *oursList() const { return panels()->oursPanel()->list(); }
    MergeLineListView *theirsList() const { return panels()->theirsPanel()->list(); }
    MergeLineListView *outputList() const { return panels()->outputPanel()->list(); }
    // Reads the rows from the list's model and not from the view model, so the tests compare what
    // the panel really offers.
    QStringList outputTexts() const
    {
        QStringList texts;
        for (int r = 0; r < outputList()->model()->rowCount(); ++r)
            texts.append(outputList()->model()->index(r, 0).data().toString());
        return texts;
    }
    // Looks a widget up by object name at any depth. A missing or wrongly typed widget is reported
    // with its name; the check is an EXPECT because a function that returns a value cannot use
    // ASSERT.
    template <class T = QWidget>
    T *child(const QString &name) const
    {
        T *found = view->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Sends the event to the middle of the widget. A disabled button ignores it, which the tests
    // of the ends rely on.
    void click(const QString &name) { QTest::mouseClick(child(name), Qt::LeftButton); }

    // Clicks the checkbox of the row with this identifier, as a user would.
    void clickCheckbox(MergeLineListView *list, const QString &identifier)
    {
        // Rows are searched by identifier and not by number, because the same line sits at
        // different rows in ours and theirs.
        QAbstractItemModel *rows = list->model();
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QModelIndex index = rows->index(r, 0);
            if (index.data(MergeLineListModel::IdentifierRole).toString() != identifier)
                continue;
            // Scrolling comes before visualRect: the rectangle is in viewport coordinates, and a
            // click can only hit a row that lies inside the viewport.
            list->scrollTo(index);
            // The box position comes from the same layout helper for clean rows as well, so a test
            // can click where a box would be on a row that has none.
            const QRect box = MergeLineRowLayout::of(list->visualRect(index)).checkbox;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
            return;
        }
        ADD_FAILURE() << "no row " << identifier.toStdString();
    }

    // Members are destroyed in reverse order, so the view goes first, while the model, the folder
    // and the theme engine it uses still exist. Keep the view last and the theme first.
    TestThemeEngine theme;
    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    std::shared_ptr<ConflictResolutionViewModel> model;
    std::unique_ptr<ConflictResolutionView> view;
};

} // namespace

// Covers the state right after loading: panel sizes, titles, subtitles and an output that equals
// the composed default decisions.
TEST_F(MergePanelsTest, AfterLoadingOursIsTickedAndTheOutputShowsOurVersion)
{
    openView();
    for (const QString &name : {u"merge-editor.ours-panel"_s, u"merge-editor.theirs-panel"_s, u"merge-editor.output-panel"_s})
        EXPECT_TRUE(child(name)->isVisible()) << name.toStdString();
    EXPECT_GE(child(u"merge-editor.ours-panel"_s)->width(), 260);
    EXPECT_GE(child(u"merge-editor.output-panel"_s)->height(), 180);
    // The commits, not the file's blobs.
    EXPECT_EQ(child<QLabel>(u"merge-editor.ours-subtitle"_s)->text(), u"Commit c0ffee1 on HEAD"_s);
    EXPECT_EQ(child<QLabel>(u"merge-editor.theirs-subtitle"_s)->text(), u"Commit 5eed5ee on MERGE_HEAD"_s);
    EXPECT_EQ(child<QLabel>(u"merge-editor.ours-title"_s)->text(), u"A \u00B7 OURS"_s);

    // Splitting the composed text at line feeds keeps empty pieces, which matches the output's
    // rule of one row per piece, the last empty one included.
    EXPECT_EQ(ConflictParser::compose(model->hunks(), model->decisions()).split(u'\n'), outputTexts());
    EXPECT_EQ(outputTexts().value(1), u"def load(path):"_s);
    EXPECT_EQ(outputTexts().last(), QString());
    // The counter starts at 1 and counts conflicts: the file has five hunks but two conflicts.
    EXPECT_EQ(child<QLabel>(u"merge-editor.output-counter"_s)->text(), u"Conflict 1 of 2"_s);
}

// One repository state with the subtitle expected for each side. The initialisers below give the
// operation, the commit of ours, the commit of theirs and an optional branch name.
struct SidesCase
{
    const char *name;
    ConflictSides sides;
    QString ours;
    QString theirs;
};

std::ostream &operator<<(std::ostream &os, const SidesCase &c)
{
    return os << c.name;
}

class MergeSideSubtitles : public testing::TestWithParam<SidesCase>
{
};

// Each side says where it comes from in git's terms: in a rebase "ours" is what is rebased onto.
TEST_P(MergeSideSubtitles, NameTheCommitsInTheOperationsTerms)
{
    // The flag selects the side: false asks for ours and true for theirs.
    EXPECT_EQ(MergeSidePanel::subtitle(false, GetParam().sides), GetParam().ours);
    EXPECT_EQ(MergeSidePanel::subtitle(true, GetParam().sides), GetParam().theirs);
}

// An unknown commit falls back to the plain side name, for one side or both, as the first and last
// cases show. A branch name is used only when present: the rebase case says "bbbbbbb of feature",
// and the detached one leaves that part out.
INSTANTIATE_TEST_SUITE_P(
    Operations, MergeSideSubtitles,
    testing::Values(
        SidesCase{"NothingKnown", {}, u"Ours"_s, u"Theirs"_s},
        SidesCase{"Merge", {RepositoryState::merging, u"aaaaaaa1"_s, u"bbbbbbb2"_s, std::nullopt},
                  u"Commit aaaaaaa on HEAD"_s, u"Commit bbbbbbb on MERGE_HEAD"_s},
        SidesCase{"Rebase", {RepositoryState::rebasing, u"aaaaaaa1"_s, u"bbbbbbb2"_s, u"feature"_s},
                  u"Rebasing onto commit aaaaaaa (HEAD)"_s, u"Commit bbbbbbb of feature being replayed"_s},
        SidesCase{"RebaseOfADetachedHead", {RepositoryState::rebasing, u"aaaaaaa1"_s, u"bbbbbbb2"_s, std::nullopt},
                  u"Rebasing onto commit aaaaaaa (HEAD)"_s, u"Commit bbbbbbb being replayed"_s},
        SidesCase{"CherryPick", {RepositoryState::cherryPicking, u"aaaaaaa1"_s, u"bbbbbbb2"_s, std::nullopt},
                  u"Commit aaaaaaa on HEAD"_s, u"Commit bbbbbbb being cherry-picked"_s},
        SidesCase{"Revert", {RepositoryState::reverting, u"aaaaaaa1"_s, u"bbbbbbb2"_s, std::nullopt},
                  u"Commit aaaaaaa on HEAD"_s, u"Commit bbbbbbb being reverted"_s},
        SidesCase{"StashWithoutTheirCommit", {RepositoryState::clean, u"aaaaaaa1"_s, std::nullopt, std::nullopt},
                  u"Commit aaaaaaa on HEAD"_s, u"Theirs"_s}),
    [](const testing::TestParamInfo<SidesCase> &info) { return std::string(info.param.name); });

// Follows a click from the checkbox through the decisions to the output rows, and back again.
TEST_F(MergePanelsTest, ACheckboxClickTakesTheLineOutOfTheOutputAndBackIn)
{
    openView();
    const QStringList before = outputTexts();

    clickCheckbox(oursList(), u"merge-editor.ours.line.1.0"_s);
    EXPECT_EQ(model->decisions().at(1).oursIncluded, (QList<bool>{false, true}));
    EXPECT_FALSE(outputTexts().contains(u"def load(path):"_s));
    EXPECT_EQ(outputTexts().size(), before.size() - 1);

    clickCheckbox(oursList(), u"merge-editor.ours.line.1.0"_s);
    EXPECT_EQ(outputTexts(), before);

    // Their line joins after ours.
    clickCheckbox(theirsList(), u"merge-editor.theirs.line.3.1"_s);
    EXPECT_EQ(outputTexts().mid(outputTexts().indexOf(u"TIMEOUT = 30"_s), 2),
              (QStringList{u"TIMEOUT = 30"_s, u"RETRIES = 3"_s}));
    // A line without a checkbox ignores the click.
    clickCheckbox(oursList(), u"merge-editor.ours.line.0.0"_s);
    // Decisions exist for conflicts alone, one for hunk 1 and one for hunk 3. A third entry would
    // mean that the click on clean hunk 0 had created one.
    EXPECT_EQ(model->decisions().size(), 2u);
}

// Runs the same selection and copy steps on the three lists, since ours, theirs and the output are
// separate widgets that must behave alike.
TEST_F(MergePanelsTest, EachPanelsLinesAreSelectedAndCopied)
{
    openView();
    for (MergeLineListView *list : {oursList(), theirsList(), outputList()}) {
        // Takes the first four texts from the model, as the reference for the selections over rows
        // 0 to 3 below.
        const QStringList texts = [list] {
            QStringList all;
            for (int r = 0; r < 4; ++r)
                all.append(list->model()->index(r, 0).data().toString());
            return all;
        }();
        // The rows have to be in view before their rectangles are used as click positions.
        list->scrollToTop();
        QCoreApplication::processEvents();
        const auto centreOf = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };

        // The mouse: a click, then a click with Shift, over the text of the rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(3));
        // Shift extends from the clicked row 1 to row 3, so three texts are expected, joined by
        // line feeds with none after the last.
        EXPECT_EQ(list->selectedText(), texts.mid(1, 3).join(u'\n'));
        // Clearing first makes sure that the text found afterwards was put there by this copy and
        // not by an earlier step or list.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), texts.mid(1, 3).join(u'\n'));

        // The keyboard: the selection moves and grows with the arrows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(0));
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(list->selectedText(), texts.mid(0, 2).join(u'\n'));

        // The context menu's "Copy".
        QGuiApplication::clipboard()->clear();
        QStringList shown;
        // Queued before the menu is requested, so it runs when the event loop turns and finds the
        // popup open. The texts it collects also serve as the signal that the menu was seen.
        QTimer::singleShot(0, list, [&shown] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *action : menu->actions()) {
                shown.append(action->text());
                if (action->text() == u"Copy"_s && action->isEnabled())
                    action->trigger();
            }
            // Closes the popup so that it does not swallow the mouse events of the next list in
            // the loop.
            menu->close();
        });
        // The menu is asked for over row 0, inside the selection of rows 0 and 1, and that
        // selection must survive: the copy is expected to hold both rows.
        QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(0), list->viewport()->mapToGlobal(centreOf(0)));
        QCoreApplication::sendEvent(list->viewport(), &event);
        // The menu pops up and returns at once; it is read once the event loop turns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
        // Copy must be the only action, so no editing commands appear on lists that are read only
        // as text.
        EXPECT_EQ(shown, QStringList{u"Copy"_s});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), texts.mid(0, 2).join(u'\n'));
    }
}

// The two take-all buttons change both conflicts, whereas a preset changes only the current one.
TEST_F(MergePanelsTest, TakeAllAndPresetsChangeTheRightConflicts)
{
    openView();
    click(u"merge-editor.take-all-theirs"_s);
    // A selection lists ours first and then theirs, one flag per line: hunk 1 has two lines
    // against three, hunk 3 one against two.
    EXPECT_EQ(model->decisions().at(1), (LineSelection{{false, false}, {true, true, true}}));
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{false}, {true, true}}));

    click(u"merge-editor.next"_s);
    // Conflict index 1 is hunk 3, so the presets that follow are checked in decisions().at(3).
    EXPECT_EQ(view->currentConflictIndex(), 1);
    click(u"merge-editor.preset.both"_s);
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{true}, {true, true}}));
    // Hunk 1 keeps what take-all gave it, which shows that the preset stayed within the current
    // conflict.
    EXPECT_EQ(model->decisions().at(1), (LineSelection{{false, false}, {true, true, true}}));
    click(u"merge-editor.preset.clear"_s);
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{false}, {false, false}}));
    click(u"merge-editor.preset.ours-only"_s);
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{true}, {false, false}}));
    click(u"merge-editor.preset.theirs-only"_s);
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{false}, {true, true}}));
    click(u"merge-editor.take-all-ours"_s);
    // Taking ours everywhere is the same state as the default after loading, so the button also
    // undoes the earlier choices.
    EXPECT_EQ(model->decisions(), ConflictResolutionViewModel::defaultDecisions(model->hunks()));
}

// Moves between the two conflicts and past both ends, checking buttons, counters, focus and scroll
// position.
TEST_F(MergePanelsTest, MovesStopAtTheEndsAndScrollEachSideToTheConflict)
{
    openView();
    EXPECT_FALSE(child(u"merge-editor.prev"_s)->isEnabled());
    EXPECT_TRUE(child(u"merge-editor.next"_s)->isEnabled());
    EXPECT_EQ(oursList()->firstVisibleRow(), 0);
    // Row 0 is the import line, so row 1 is the first line of the first conflict, which has the
    // focus from the start.
    EXPECT_TRUE(oursList()->model()->index(1, 0).data(MergeLineListModel::IsFocusedRole).toBool());

    click(u"merge-editor.next"_s);

    EXPECT_FALSE(child(u"merge-editor.next"_s)->isEnabled());
    EXPECT_TRUE(child(u"merge-editor.prev"_s)->isEnabled());
    EXPECT_EQ(child<QLabel>(u"merge-editor.output-counter"_s)->text(), u"Conflict 2 of 2"_s);
    EXPECT_EQ(child<QLabel>(u"merge-editor.conflict-count"_s)->text(), u"Conflict 2 of 2"_s);
    // The top rows differ by side. Ours has 1 + 2 + 60 rows before the conflict and stops at row
    // 63; theirs has 1 + 3 + 60 and stops at row 64. Copying one list's scroll position to the
    // other would miss by a row, so the identifiers are compared.
    const int oursTop = oursList()->firstVisibleRow();
    const int theirsTop = theirsList()->firstVisibleRow();
    EXPECT_EQ(oursList()->model()->index(oursTop, 0).data(MergeLineListModel::IdentifierRole).toString(),
              u"merge-editor.ours.line.3.0"_s);
    EXPECT_EQ(theirsList()->model()->index(theirsTop, 0).data(MergeLineListModel::IdentifierRole).toString(),
              u"merge-editor.theirs.line.3.0"_s);
    EXPECT_TRUE(oursList()->model()->index(oursTop, 0).data(MergeLineListModel::IsFocusedRole).toBool());
    // The focus must also leave the first conflict, not just be added to the second.
    EXPECT_FALSE(oursList()->model()->index(1, 0).data(MergeLineListModel::IsFocusedRole).toBool());

    // The next button is disabled at the last conflict, so the index stays at 1. Of the two clicks
    // on prev below, the first goes back to 0 and the second has no effect.
    click(u"merge-editor.next"_s);
    EXPECT_EQ(view->currentConflictIndex(), 1);
    click(u"merge-editor.prev"_s);
    click(u"merge-editor.prev"_s);
    EXPECT_EQ(view->currentConflictIndex(), 0);
}

// Works with more rows than the long-list limit, where layout is spread over turns of the event
// loop and rows are not all placed when the view opens.
TEST_F(MergePanelsTest, LongListsAreLaidOutOneATurnAndThenScrollAndTickAsAnyOther)
{
    // One conflict near the top and one past the long-list limit.
    const int clean = MergeLineListView::longListRows + 20'000;
    QByteArray text = "first\n<<<<<<< HEAD\ntop ours\n=======\ntop theirs\n>>>>>>> topic\n";
    for (int i = 0; i < clean; ++i)
        text += "value_" + QByteArray::number(i) + "\n";
    text += "<<<<<<< HEAD\nlast ours\n=======\nlast theirs\n>>>>>>> topic\n";
    // Enough lines below it for the last conflict to reach the top.
    for (int i = 0; i < 100; ++i)
        text += "tail_" + QByteArray::number(i) + "\n";
    QFile file(folder.filePath(u"app.py"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    openView();
    for (MergeLineListView *list : {oursList(), theirsList(), outputList()}) {
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // The last row has a valid rectangle only once layout has reached the end of the list,
        // which makes it the sign that the whole list is laid out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->visualRect(last).isValid(); }, 10000));
        // Layout in steps must not move the list away from its top.
        EXPECT_EQ(list->firstVisibleRow(), 0);
    }

    click(u"merge-editor.next"_s);

    const int oursTop = oursList()->firstVisibleRow();
    EXPECT_EQ(oursList()->model()->index(oursTop, 0).data().toString(), u"last ours"_s);
    EXPECT_EQ(oursList()->model()->index(oursTop, 0).data(MergeLineListModel::IdentifierRole).toString(),
              u"merge-editor.ours.line.3.0"_s);
    const int theirsTop = theirsList()->firstVisibleRow();
    EXPECT_EQ(theirsList()->model()->index(theirsTop, 0).data().toString(), u"last theirs"_s);
    clickCheckbox(theirsList(), u"merge-editor.theirs.line.3.0"_s);
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{true}, {true}}));
    const QStringList output = outputTexts();
    // Counted from the end: last ours, last theirs, 100 tail lines and the empty row after the
    // final line feed make 103 rows, so the slice starts at last ours.
    EXPECT_EQ(output.mid(output.size() - 103, 3), (QStringList{u"last ours"_s, u"last theirs"_s, u"tail_0"_s}));
}

// First a single conflict, where there is nowhere to move, then the same view reloaded with a file
// without conflicts.
TEST_F(MergePanelsTest, OneConflictAndNoConflicts)
{
    QFile file(folder.filePath(u"app.py"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n");
    file.close();
    openView();
    EXPECT_FALSE(child(u"merge-editor.prev"_s)->isEnabled());
    EXPECT_FALSE(child(u"merge-editor.next"_s)->isEnabled());
    EXPECT_EQ(child<QLabel>(u"merge-editor.output-counter"_s)->text(), u"Conflict 1 of 1"_s);
    // The presets still apply to a lone conflict, so they stay visible although both move buttons
    // are disabled.
    EXPECT_TRUE(child(u"merge-editor.preset.both"_s)->isVisible());

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("clean\n");
    file.close();
    view->retryLoad();
    // The first file gave at least two hunks, the conflict and the empty line after it. A count of
    // one can therefore only come from the reloaded file, so the wait does not end on the old
    // state.
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->hunks().size() == 1 && !model->isLoading(); }, 10000));
    EXPECT_FALSE(child(u"merge-editor.output-counter"_s)->isVisible());
    EXPECT_FALSE(child(u"merge-editor.conflict-count"_s)->isVisible());
    EXPECT_FALSE(child(u"merge-editor.prev"_s)->isEnabled());
    EXPECT_FALSE(child(u"merge-editor.next"_s)->isEnabled());
    for (const QString &name : {u"merge-editor.preset.ours-only"_s, u"merge-editor.preset.theirs-only"_s,
                                u"merge-editor.preset.both"_s, u"merge-editor.preset.clear"_s})
        EXPECT_FALSE(child(name)->isVisible()) << name.toStdString();
    // Without a conflict the row carries no box value at all, which differs from a clear box.
    EXPECT_FALSE(oursList()->model()->index(0, 0).data(MergeLineListModel::IsOnRole).isValid());
}

// The editor is made before its window has an engine; what it set up then follows the engine and
// the scheme the window gets, and the theme's font size.
TEST_F(MergePanelsTest, ThePanelsPaintWithTheThemeOfTheirWindow)
{
    // The scheme is changed on the open view, so the colours have to be applied again and not just
    // read once while the widgets are built.
    openView();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        WindowTheme::setScheme(view.get(), scheme);
        const ThemeTokens &tokens = theme->tokens(scheme);
        EXPECT_EQ(child<QLabel>(u"merge-editor.ours-title"_s)->palette().color(QPalette::WindowText), tokens.add);
        EXPECT_EQ(child<QLabel>(u"merge-editor.theirs-title"_s)->palette().color(QPalette::WindowText), tokens.info);
    }
    const QModelIndex first = oursList()->model()->index(0, 0);
    // Height and title size are remembered before the offset changes. The later checks ask only
    // for growth, because exact sizes depend on the fonts of the platform.
    const int rowHeight = oursList()->visualRect(first).height();
    const qreal titleSize = child<QLabel>(u"merge-editor.ours-title"_s)->font().pointSizeF();
    theme->setFontSizeOffset(6);
    EXPECT_GT(oursList()->visualRect(first).height(), rowHeight);
    EXPECT_GT(child<QLabel>(u"merge-editor.ours-title"_s)->font().pointSizeF(), titleSize);
}

// Saves pictures with one line of theirs added, then checks the same state in code, so the test
// can fail without anyone looking at the images.
TEST_F(MergePanelsTest, RendersTheMergeView)
{
    openView();
    const QStringList before = outputTexts();
    clickCheckbox(theirsList(), u"merge-editor.theirs.line.1.0"_s);
    saveLightAndDarkScreenshots(*view, u"merge-editor-panels"_s, QSize(1100, 720));
    // What the picture shows: the ticked line of theirs, and the output that took it in.
    QAbstractItemModel *theirs = theirsList()->model();
    bool ticked = false;
    // Found by identifier, as row numbers depend on how many lines come before it. If the row were
    // missing, the flag would stay false and the test would fail.
    for (int r = 0; r < theirs->rowCount(); ++r) {
        const QModelIndex index = theirs->index(r, 0);
        if (index.data(MergeLineListModel::IdentifierRole).toString() == u"merge-editor.theirs.line.1.0"_s)
            ticked = index.data(MergeLineListModel::IsOnRole).toBool();
    }
    EXPECT_TRUE(ticked);
    EXPECT_NE(outputTexts(), before);
    EXPECT_TRUE(child<QLabel>(u"merge-editor.output-counter"_s)->isVisible());
}

// A side that deleted the file shows the deletion, never the other side's lines, and choosing it
// makes the result the deletion.
TEST_F(MergePanelsTest, ADeletedSideShowsTheDeletionAndCanBeChosen)
{
    openDeleteModifyView();
    // This label stands in for their list: the list is hidden and its model has no rows.
    auto *deleted = child<QLabel>(u"merge-editor.theirs-no-file"_s);
    ASSERT_NE(deleted, nullptr);
    EXPECT_TRUE(deleted->isVisible());
    EXPECT_EQ(deleted->text(), u"Deleted on this side"_s);
    EXPECT_FALSE(theirsList()->isVisible());
    EXPECT_EQ(theirsList()->model()->rowCount(), 0);
    // Uses findChild directly because absence is expected here; the child helper would report a
    // failure.
    EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor.ours-no-file"_s), nullptr);
    EXPECT_EQ(oursList()->model()->index(1, 0).data().toString(), u"print(\"keep me\")"_s);
    // Ours by default: the file is kept.
    EXPECT_FALSE(model->deletionChosen());
    EXPECT_TRUE(outputList()->isVisible());
    EXPECT_EQ(outputTexts().value(1), u"print(\"keep me\")"_s);

    // With no lines on their side, taking theirs cannot be expressed by ticks, so the model
    // records the deletion as a choice of its own.
    click(u"merge-editor.take-all-theirs"_s);
    EXPECT_TRUE(model->deletionChosen());
    EXPECT_TRUE(child<QLabel>(u"merge-editor.output-deleted"_s)->isVisible());
    EXPECT_EQ(child<QLabel>(u"merge-editor.output-deleted"_s)->text(), u"The file will be deleted."_s);
    EXPECT_FALSE(outputList()->isVisible());
    // A deletion is a complete result, so saving must be possible although no output list is
    // shown.
    EXPECT_TRUE(child(u"merge-editor.save"_s)->isEnabled());
    saveLightAndDarkScreenshots(*view, u"merge-editor-deleted-side"_s, QSize(1100, 720));

    // Going back to ours must undo the choice fully: the flag, the notice and the hidden output
    // list.
    click(u"merge-editor.take-all-ours"_s);
    EXPECT_FALSE(model->deletionChosen());
    EXPECT_TRUE(outputList()->isVisible());
    EXPECT_FALSE(child<QLabel>(u"merge-editor.output-deleted"_s)->isVisible());
}
