/*
 * Tests the section that lists the files changed by the selected commit, using a git service whose
 * calls are held until the test answers them and a scheduler whose time the test moves on. A
 * typical test builds the section, selects a commit, lets the pause before the fetch pass, answers
 * the held request and then reads back the rows, badges and total from the widgets. Clicks on rows
 * are checked against the workspace, which records the diff to open. The tests share a small graph
 * in which a merge joins two children of one root. Filter, order, tree mode, theming and unusual
 * file names build on the same steps.
 */
#include "Views/History/RepoHistoryFileChangesSection.h"

#include "Models/DiffResult.h"
#include "Models/GitServiceError.h"
#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/History/HistoryFileRowDelegate.h"

#include "support/DrawnTexts.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// Each hash is one letter repeated to the forty characters of a SHA-1 hash, so the commits are
// easy to tell apart in a failure message.
const QString root = QString(40, u'a');
const QString child = QString(40, u'b');
const QString side = QString(40, u'c');
const QString merge = QString(40, u'd');

// Builds a change the way the git service would report it. The path also serves as the id, and
// `from` is filled in only for a rename.
FileChange file(const QString &path, TrackedStatus letter, std::optional<QString> from = std::nullopt)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.originalPath = std::move(from);
    change.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    return change;
}

// Given out of order on purpose, with one file of each kind, so that a list shown unsorted would
// fail. The type change has no badge of its own: the badges add up to 3 while the total is 4.
const QList<FileChange> fourFiles = {file(u"src/b.txt"_s, TrackedStatus::modified),
                                     file(u"d.txt"_s, TrackedStatus::typeChanged),
                                     file(u"src/a.txt"_s, TrackedStatus::added),
                                     file(u"docs/c.txt"_s, TrackedStatus::deleted)};

class HistoryFilesTest : public Test
{
protected:
    HistoryFilesTest()
    {
        loadWith({commit(merge, {child, side}), commit(child, {root}), commit(side, {root}), commit(root, {})});
    }
    // The section goes first, while the model and workspace it points to are still alive. The held
    // git calls are then failed so that none stays open, and settling lets their consequences run
    // before the fixture's members are destroyed.
    ~HistoryFilesTest() override
    {
        section.reset();
        git->failPending();
        ManualScheduler::settle();
    }

    // The section's window gets the engine as the application gives it to a window when it is
    // first shown.
    void build(bool themed = true)
    {
        section = std::make_unique<RepoHistoryFileChangesSection>(&model, &workspace);
        if (themed)
            WindowTheme::attach(section.get(), &theme.engine());
        section->resize(320, 420);
        section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    }

    // Selects the commit and lets its load start and wait out the pause before fetching.
    void select(const QString &hash)
    {
        model.selectCommit(hash);
        ManualScheduler::settle();
        scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    }

    // Answers the newest request. The held count includes calls already answered, so after two
    // requests the newest has index 1. At least one request must have been made, and a merge is
    // not answered here because its files come from a "diff" call.
    void answer(const QList<FileChange> &files)
    {
        git->finish(u"commitFileChanges"_s, git->heldCount(u"commitFileChanges"_s) - 1, files);
        ManualScheduler::settle();
    }

    template<typename T>
    T *part(const QString &name) const
    {
        return section->findChild<T *>(name);
    }

    // Finds which of the three pages is showing. The stack is recognised by its current page, so
    // the section may contain other stacks. The result is empty when none of the three pages is
    // current.
    QString currentFileArea() const
    {
        for (QStackedWidget *stack : section->findChildren<QStackedWidget *>()) {
            if (stack->currentWidget() == part<QWidget>(u"history.files.list"_s)
                || stack->currentWidget() == part<QWidget>(u"history.files.loading"_s)
                || stack->currentWidget() == part<QWidget>(u"history.files.empty"_s))
                return stack->currentWidget()->objectName();
        }
        return {};
    }

    bool showsContent() const { return part<QWidget>(u"history.files.header"_s)->isVisible(); }

    // Gives letter and count as one text such as "A 1", or an empty string for a hidden badge.
    // Visibility in Qt depends on the parents too, so a hidden header also makes this empty.
    QString badge(const QString &name) const
    {
        if (!part<QWidget>(u"history.files."_s + name)->isVisible())
            return {};
        return part<QLabel>(u"history.files."_s + name + u".letter"_s)->text() + u" "_s
            + part<QLabel>(u"history.files."_s + name + u".count"_s)->text();
    }

    QString total() const { return part<QLabel>(u"history.files.total"_s)->text(); }

    // The rows' labels from the top, folders as "name/", nested rows of open folders indented.
    QStringList rows(const QModelIndex &parent = {}, const QString &indent = {}) const
    {
        QStringList out;
        // This local name hides the fixture's graph model; below it stands for the rows of the
        // file list.
        StageListModel *model = section->rows();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const bool folder = index.data(StageListModel::IsFolderRole).toBool();
            out.append(indent + index.data().toString() + (folder ? u"/"_s : QString()));
            // Children of a closed folder exist in the model but not on screen, so they are left
            // out. The result matches what a user sees, for example "src/" followed by "  a.txt"
            // once src is open.
            if (folder && section->fileList()->isExpanded(index))
                out += rows(index, indent + u"  "_s);
        }
        return out;
    }

    // Looks at the direct children of `parent` only and compares the displayed text. A nested row
    // needs a nested call, and a name with a line break must be given in its escaped form. The
    // index is invalid when nothing matches.
    QModelIndex rowNamed(const QString &name, const QModelIndex &parent = {}) const
    {
        StageListModel *model = section->rows();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }

    void click(const QModelIndex &index)
    {
        QTreeView *list = section->fileList();
        // Item views receive mouse events on their viewport, and visualRect is in viewport
        // coordinates. The row has to be on screen, so its parent folders must be expanded first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        ManualScheduler::settle();
    }

    void press(const QString &button) { part<QToolButton>(u"history.files."_s + button)->click(); }

    WorkspaceViewModel workspace;
    TestThemeEngine theme;
    // Declared last, so it would be destroyed before the theme and the workspace even without the
    // explicit reset in the destructor.
    std::unique_ptr<RepoHistoryFileChangesSection> section;
};

TEST_F(HistoryFilesTest, NoCommitSelectedShowsAnEmptyArea)
{
    build();
    ManualScheduler::settle();
    EXPECT_FALSE(showsContent());
    EXPECT_FALSE(part<QWidget>(u"history.files.controls"_s)->isVisible());
    EXPECT_FALSE(part<QWidget>(u"history.files.list"_s)->isVisible());
    // Without a selected commit there is nothing to ask git for, so no request may be held.
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 0);
}

TEST_F(HistoryFilesTest, LoadingThenTheListWithItsCounts)
{
    build();
    // Selects directly and not through select(), because that helper also lets the pause pass, and
    // the state during the pause is what is checked first.
    model.selectCommit(child);
    ManualScheduler::settle();
    // Until the model's short pause ends its list is absent: an empty area, the total zero.
    EXPECT_TRUE(showsContent());
    EXPECT_EQ(currentFileArea(), u"history.files.empty"_s);
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    EXPECT_EQ(currentFileArea(), u"history.files.loading"_s);
    EXPECT_EQ(total(), u"0 file(s)"_s);
    EXPECT_EQ(badge(u"added"_s), QString());
    EXPECT_TRUE(part<QWidget>(u"history.files.controls"_s)->isVisible());
    ASSERT_EQ(git->heldCount(u"commitFileChanges"_s), 1);
    // Argument 1 of the call is the commit hash.
    EXPECT_EQ(git->heldCall(u"commitFileChanges"_s, 0).arguments.value(1), child);

    answer(fourFiles);
    EXPECT_EQ(currentFileArea(), u"history.files.list"_s);
    EXPECT_EQ(badge(u"added"_s), u"A 1"_s);
    EXPECT_EQ(badge(u"modified"_s), u"M 1"_s);
    EXPECT_EQ(badge(u"deleted"_s), u"D 1"_s);
    EXPECT_EQ(total(), u"4 file(s)"_s);
    // The type change goes last; the rest by file name.
    EXPECT_EQ(rows(), (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s}));
    press(u"order"_s);
    // Descending order turns round a, b and c but leaves d.txt at the end: the type change keeps
    // its last place in both directions.
    EXPECT_EQ(rows(), (QStringList{u"c.txt"_s, u"b.txt"_s, u"a.txt"_s, u"d.txt"_s}));
}

// The rows and the counts take the fonts of the theme the window gets after the section is built,
// and follow a change of the font size: the rows grow with the names' font.
TEST_F(HistoryFilesTest, RowsAndCountsTakeTheFontsOfTheirWindowsTheme)
{
    // The offset makes the theme's fonts differ from the default ones, so that attaching the theme
    // has a visible effect to measure.
    theme->setFontSizeOffset(2);
    build(false);
    select(child);
    answer(fourFiles);
    QTreeView *list = section->fileList();
    const auto rowHeight = [list] { return list->visualRect(list->model()->index(0, 0)).height(); };
    // Computed anew at each call, so the same comparison still holds after the offset changes to
    // 6.
    const auto captionSize = [this] { return ThemePainting::themeFont(theme.operator->(), &ThemeFonts::caption).pointSizeF(); };
    const int unthemed = rowHeight();
    ASSERT_NE(part<QLabel>(u"history.files.total"_s)->font().pointSizeF(), captionSize());

    WindowTheme::attach(section.get(), &theme.engine());
    const int themed = rowHeight();
    EXPECT_GT(themed, unthemed);
    EXPECT_EQ(part<QLabel>(u"history.files.total"_s)->font().pointSizeF(), captionSize());
    EXPECT_EQ(part<QLabel>(u"history.files.added.letter"_s)->font().pointSizeF(), captionSize());

    theme->setFontSizeOffset(6);
    EXPECT_GT(rowHeight(), themed);
    EXPECT_EQ(part<QLabel>(u"history.files.total"_s)->font().pointSizeF(), captionSize());
}

TEST_F(HistoryFilesTest, OneKindOfChangeShowsOneBadgeAndOneFileStaysPlural)
{
    build();
    select(child);
    answer({file(u"only.txt"_s, TrackedStatus::modified)});
    EXPECT_EQ(badge(u"added"_s), QString());
    EXPECT_EQ(badge(u"modified"_s), u"M 1"_s);
    EXPECT_EQ(badge(u"deleted"_s), QString());
    // The label has one fixed form for any number, so a single file also reads "file(s)".
    EXPECT_EQ(total(), u"1 file(s)"_s);
}

TEST_F(HistoryFilesTest, AnEmptyOrFailedListShowsAnEmptyArea)
{
    build();
    select(child);
    answer({});
    EXPECT_EQ(currentFileArea(), u"history.files.empty"_s);
    EXPECT_EQ(total(), u"0 file(s)"_s);

    select(side);
    // Index 1 is the request for side; the one for child at index 0 has already been answered. A
    // failure must leave the same empty area as a commit without files, and not the loading page.
    git->fail(u"commitFileChanges"_s, 1, GitServiceError::commandFailed(u"diff"_s, u"bad object"_s));
    ManualScheduler::settle();
    EXPECT_EQ(currentFileArea(), u"history.files.empty"_s);
    EXPECT_EQ(total(), u"0 file(s)"_s);
}

TEST_F(HistoryFilesTest, ACachedCommitShowsItsFilesAtOnceWithoutAnotherRequest)
{
    build();
    select(child);
    answer(fourFiles);
    select(side);
    answer({file(u"side.txt"_s, TrackedStatus::added)});
    EXPECT_EQ(rows(), QStringList{u"side.txt"_s});

    // Time is not moved on here. The files must appear without the pause, and the count of 2 below
    // covers just the first load of each commit.
    model.selectCommit(child);
    ManualScheduler::settle();
    EXPECT_EQ(currentFileArea(), u"history.files.list"_s);
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 2);
}

TEST_F(HistoryFilesTest, TheSameHashAgainAsksForNothing)
{
    build();
    select(child);
    answer(fourFiles);
    // A reload of the graph keeps the selected commit: same key, no new load.
    loadWith({commit(merge, {child, side}), commit(child, {root}), commit(side, {root}), commit(root, {})});
    // Lets a full pause go by, so that a wrongly scheduled second load would have been sent by the
    // time the calls are counted.
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 1);
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(HistoryFilesTest, ASectionClosedDuringThePauseSendsNoRequest)
{
    build();
    model.selectCommit(child);
    ManualScheduler::settle();
    section.reset();
    // The pause now ends with no section left. A count of 0 shows that closing the section also
    // withdrew the load that was waiting.
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 0);
}

struct ClickCase
{
    const char *name;
    QString hash;
    bool isMerge;
};

// GoogleTest finds this function by argument lookup and prints the case's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

// Adds the parameter to the fixture above, so the click test reuses its graph, git service and
// helpers.
class HistoryFilesClick : public HistoryFilesTest, public testing::WithParamInterface<ClickCase>
{
};

TEST_P(HistoryFilesClick, OpensTheFilesDiffInTheCommit)
{
    const ClickCase &c = GetParam();
    build();
    select(c.hash);
    const FileChange changed = file(u"src/app.cpp"_s, TrackedStatus::modified);
    if (c.isMerge) {
        // A merge's files come from its diff against the first parent.
        FileDiff diff;
        diff.oldPath = changed.path;
        diff.newPath = changed.path;
        DiffResult result;
        result.files = {diff};
        // Selecting a merge sends "diff" and not "commitFileChanges", so the answer goes to the
        // first held call of that name.
        git->finish(u"diff"_s, 0, result);
        ManualScheduler::settle();
    } else {
        answer({changed});
    }
    const QModelIndex row = rowNamed(u"app.cpp"_s);
    ASSERT_TRUE(row.isValid());
    click(row);

    EXPECT_TRUE(workspace.isDiffPaneVisible());
    ASSERT_TRUE(workspace.selectedDiffFile());
    EXPECT_EQ(workspace.selectedDiffFile()->path, changed.path);
    // Besides the path, the diff needs the commit it belongs to and whether that is a merge. The
    // checks below make sure that a file of a commit is not taken for a staged change either.
    EXPECT_EQ(workspace.diffSourceCommitHash(), std::optional(c.hash));
    EXPECT_EQ(workspace.diffSourceIsMerge(), c.isMerge);
    EXPECT_FALSE(workspace.diffSourceIsStaged());
    // No row stays selected or lit.
    EXPECT_FALSE(section->fileList()->selectionModel()->hasSelection());
}

// Covers commits with no parent, one parent and two parents.
INSTANTIATE_TEST_SUITE_P(Commits, HistoryFilesClick,
                         testing::Values(ClickCase{"root", root, false}, ClickCase{"ordinary", child, false},
                                         ClickCase{"merge", merge, true}));

TEST_F(HistoryFilesTest, FilterAppliesOnlyWhileSearchIsOnAndLeavesTheHeader)
{
    build();
    select(child);
    answer(fourFiles);
    auto *filter = part<QLineEdit>(u"history.files.filter"_s);
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(part<QToolButton>(u"history.files.search"_s)->toolTip(), u"Search"_s);

    press(u"search"_s);
    ASSERT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->placeholderText(), u"Filter files…"_s);
    // The filter ignores case and looks at the whole path: "SRC" matches the folder of src/a.txt
    // and src/b.txt, though neither file name contains it. Total and badges still describe the
    // unfiltered commit.
    QTest::keyClicks(filter, u"SRC"_s);
    EXPECT_EQ(rows(), (QStringList{u"a.txt"_s, u"b.txt"_s}));
    EXPECT_EQ(total(), u"4 file(s)"_s);
    EXPECT_EQ(badge(u"deleted"_s), u"D 1"_s);

    filter->clear();
    QTest::keyClicks(filter, u"nothing"_s);
    // The list page stays although it has no rows. The empty page is for a commit without files,
    // not for a filter without matches.
    EXPECT_EQ(currentFileArea(), u"history.files.list"_s);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(total(), u"4 file(s)"_s);

    // Off empties the text; on again starts from an empty field and every file.
    press(u"search"_s);
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(section->searchText(), QString());
    EXPECT_EQ(rows().size(), 4);
    press(u"search"_s);
    EXPECT_EQ(filter->text(), QString());
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(HistoryFilesTest, ButtonTooltipsNameWhatAClickSwitchesTo)
{
    build();
    select(child);
    answer(fourFiles);
    auto *order = part<QToolButton>(u"history.files.order"_s);
    auto *mode = part<QToolButton>(u"history.files.mode"_s);
    EXPECT_EQ(order->toolTip(), u"Sort Z→A"_s);
    EXPECT_EQ(mode->toolTip(), u"Tree view"_s);
    // Both tooltips must change with the state, since they name the next state and not the current
    // one.
    press(u"order"_s);
    press(u"mode"_s);
    EXPECT_EQ(order->toolTip(), u"Sort A→Z"_s);
    EXPECT_EQ(mode->toolTip(), u"List view"_s);
    EXPECT_EQ(order->size(), QSize(24, 24));
}

TEST_F(HistoryFilesTest, DisplayNamesAreMadeOverTheFilteredFiles)
{
    build();
    select(child);
    answer({file(u"src/x/notes.md"_s, TrackedStatus::modified), file(u"lib/notes.md"_s, TrackedStatus::modified)});
    // Two files share the name notes.md, so each gets as much of its folder as is needed to tell
    // them apart. src/x/notes.md becomes "x/notes.md", not the full path.
    EXPECT_EQ(rows(), (QStringList{u"x/notes.md"_s, u"lib/notes.md"_s}));
    press(u"search"_s);
    QTest::keyClicks(part<QLineEdit>(u"history.files.filter"_s), u"src"_s);
    // With the other notes.md filtered out the name is unique again and loses its prefix. The
    // names must therefore be worked out after filtering.
    EXPECT_EQ(rows(), QStringList{u"notes.md"_s});
}

TEST_F(HistoryFilesTest, ARenameShowsItsEarlierPathInTheTooltip)
{
    build();
    select(child);
    answer({file(u"new/name2.txt"_s, TrackedStatus::renamed, u"old/name.txt"_s),
            file(u"plain.txt"_s, TrackedStatus::modified)});
    const QModelIndex renamed = rowNamed(u"name2.txt"_s);
    ASSERT_TRUE(renamed.isValid());
    // The tooltip puts the old path first and the new one after the arrow; a file without an
    // earlier path shows just its own.
    EXPECT_EQ(renamed.data(Qt::ToolTipRole).toString(), u"old/name.txt → new/name2.txt"_s);
    EXPECT_EQ(rowNamed(u"plain.txt"_s).data(Qt::ToolTipRole).toString(), u"plain.txt"_s);
    // Every row is tall enough for the second line while a rename is shown.
    auto *delegate = qobject_cast<HistoryFileRowDelegate *>(section->fileList()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->twoLineRows());
    saveLightAndDarkScreenshots(*section, u"history-files-rename"_s, QSize(300, 200));
}

TEST(HistoryFileRowFolder, IsThePathUpToItsLastSlash)
{
    EXPECT_EQ(HistoryFileRowDelegate::folderOf(u"compat/nedmalloc/malloc.c"_s), u"compat/nedmalloc"_s);
    EXPECT_EQ(HistoryFileRowDelegate::folderOf(u"src/a.txt"_s), u"src"_s);
    EXPECT_EQ(HistoryFileRowDelegate::folderOf(u"README"_s), QString());
    // Here the last slash is the first character, so nothing stands before it and the result is as
    // empty as for a name without a slash.
    EXPECT_EQ(HistoryFileRowDelegate::folderOf(u"/odd"_s), QString());
}

// "malloc.c" alone does not say which one: a list row names the file's folder after it.
TEST_F(HistoryFilesTest, ListRowsNameTheFilesFolder)
{
    build();
    select(child);
    answer({file(u"compat/nedmalloc/malloc.c"_s, TrackedStatus::modified), file(u"malloc.h"_s, TrackedStatus::modified)});
    QTreeView *list = section->fileList();
    // Grabs the viewport and not the whole tree view, so that pixel positions agree with the
    // rectangles from visualRect.
    const QImage image = list->viewport()->grab().toImage();
    // How far right anything is drawn on a row.
    auto inkEnd = [&](const QModelIndex &index) {
        const QRect row = list->visualRect(index);
        // Takes the background from a pixel near the row's top right corner, where no text is
        // expected. The scan below stops short of that column. A row with nothing drawn gives -1.
        const QRgb background = image.pixel(row.right() - 1, row.top() + 1);
        int end = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.right() - 2; ++x)
                if (image.pixel(x, y) != background)
                    end = std::max(end, x);
        return end;
    };
    const int nested = inkEnd(rowNamed(u"malloc.c"_s));
    const int top = inkEnd(rowNamed(u"malloc.h"_s));
    ASSERT_GT(top, 0);
    // The folder's text runs well past the end of a name of the same length.
    EXPECT_GT(nested, top + QFontMetrics(list->font()).horizontalAdvance(u"compat"_s));
    saveLightAndDarkScreenshots(*section, u"history-files-folders"_s, QSize(300, 200));
}

TEST_F(HistoryFilesTest, TreeModeStartsClosedIgnoresTheOrderAndKeepsOpenFolders)
{
    build();
    select(child);
    answer(fourFiles);
    press(u"mode"_s);
    // In the tree, folders come before files and start closed: src hides its two files, and d.txt
    // follows although "d.txt" sorts before "src".
    EXPECT_EQ(rows(), (QStringList{u"docs/"_s, u"src/"_s, u"d.txt"_s}));
    // Has no effect on the tree, but the choice is remembered and shows once the list is back at
    // the end of the test.
    press(u"order"_s);
    EXPECT_EQ(rows(), (QStringList{u"docs/"_s, u"src/"_s, u"d.txt"_s}));
    section->fileList()->expand(rowNamed(u"src"_s));
    EXPECT_EQ(rows(), (QStringList{u"docs/"_s, u"src/"_s, u"  a.txt"_s, u"  b.txt"_s, u"d.txt"_s}));

    // The next commit has "src" too: it opens; its "lib" starts closed.
    select(side);
    answer({file(u"src/deep/z.txt"_s, TrackedStatus::added), file(u"lib/y.txt"_s, TrackedStatus::added)});
    EXPECT_EQ(rows(), (QStringList{u"lib/"_s, u"src/"_s, u"  deep/"_s}));

    // A file in the tree acts like one in the list.
    section->fileList()->expand(rowNamed(u"deep"_s, rowNamed(u"src"_s)));
    // deep is a child of src, so it is looked up in two steps. Its rows can be reached by index in
    // the model, but clicking one needs the folder open.
    const QModelIndex leaf = section->rows()->index(0, 0, rowNamed(u"deep"_s, rowNamed(u"src"_s)));
    ASSERT_EQ(leaf.data().toString(), u"z.txt"_s);
    click(leaf);
    ASSERT_TRUE(workspace.selectedDiffFile());
    EXPECT_EQ(workspace.selectedDiffFile()->path, u"src/deep/z.txt"_s);
    EXPECT_EQ(workspace.diffSourceCommitHash(), std::optional(side));

    // Back in the list the chosen order shows.
    press(u"mode"_s);
    // Descending, from the press made while the tree was showing: z.txt before y.txt.
    EXPECT_EQ(rows(), (QStringList{u"z.txt"_s, u"y.txt"_s}));
}

TEST_F(HistoryFilesTest, SearchOrderAndModeStayWhileAnotherCommitIsSelected)
{
    build();
    select(child);
    answer(fourFiles);
    press(u"search"_s);
    QTest::keyClicks(part<QLineEdit>(u"history.files.filter"_s), u"txt"_s);
    press(u"order"_s);
    press(u"mode"_s);

    select(side);
    answer({file(u"a.txt"_s, TrackedStatus::added), file(u"b.md"_s, TrackedStatus::added)});
    EXPECT_TRUE(section->isSearchActive());
    EXPECT_EQ(part<QLineEdit>(u"history.files.filter"_s)->text(), u"txt"_s);
    EXPECT_EQ(section->sortOrder(), FileChangesSortOrder::descend);
    EXPECT_EQ(section->displayMode(), ChangesDisplayMode::tree);
    // The three settings work together on the new commit's files: the filter "txt" drops b.md, and
    // a.txt has no folder, so the tree shows it alone.
    EXPECT_EQ(rows(), QStringList{u"a.txt"_s});

    // A new section starts again from its first filter and order; the list or tree is the tab's
    // and stays (the section is made anew when its tab is shown again).
    section.reset();
    // side is still selected in the model and its files are loaded, so the new section shows both
    // of them without another answer.
    build();
    ManualScheduler::settle();
    EXPECT_FALSE(section->isSearchActive());
    EXPECT_EQ(section->sortOrder(), FileChangesSortOrder::ascend);
    EXPECT_EQ(section->displayMode(), ChangesDisplayMode::tree);
    EXPECT_EQ(rows(), (QStringList{u"a.txt"_s, u"b.md"_s}));
}

TEST_F(HistoryFilesTest, Renders)
{
    build();
    select(child);
    // The files vary in kind, depth and length, including one long enough to be cut short at a
    // width of 300, so the pictures cover the usual row shapes.
    answer({file(u"src/views/HistoryPane.cpp"_s, TrackedStatus::added),
            file(u"src/views/HistoryPane.h"_s, TrackedStatus::added),
            file(u"src/models/Commit.cpp"_s, TrackedStatus::modified),
            file(u"docs/a-rather-long-folder-name/with-a-long-file-name-that-elides.md"_s, TrackedStatus::modified),
            file(u"old.txt"_s, TrackedStatus::deleted), file(u"tools/run.sh"_s, TrackedStatus::typeChanged)});
    saveLightAndDarkScreenshots(*section, u"history-files-list"_s, QSize(300, 320));
    press(u"search"_s);
    QTest::keyClicks(part<QLineEdit>(u"history.files.filter"_s), u"src"_s);
    press(u"mode"_s);
    section->fileList()->expand(rowNamed(u"src"_s));
    saveLightAndDarkScreenshots(*section, u"history-files-tree"_s, QSize(300, 320));
    section->fileList()->expand(rowNamed(u"views"_s, rowNamed(u"src"_s)));
    // The filter leaves the three files under src. With src and views open, the rows are src,
    // models, views and the two HistoryPane files; models is closed and hides Commit.cpp.
    EXPECT_EQ(rows().size(), 5);
}


// A name with a line break reads whole on its one row, in the list and in the tree, and the row
// still opens that very file.
TEST_F(HistoryFilesTest, ANameWithALineBreakReadsWholeAndOpensItsOwnFile)
{
    build();
    select(child);
    // The paths hold a real line break and a real tab. The expected texts below hold a backslash
    // followed by a letter, which is how the rows must show them.
    answer({file(u"new\nline.txt"_s, TrackedStatus::added),
            file(u"tab\tdir/b.txt"_s, TrackedStatus::renamed, u"old\nb.txt"_s)});
    // b.txt comes second although its name sorts first: the renamed file is listed after the added
    // one.
    EXPECT_EQ(rows(), (QStringList{u"new\\nline.txt"_s, u"b.txt"_s}));
    // Reads the texts actually painted, because the folder and the earlier path of a rename are
    // drawn beside the name and are not part of the row's display text.
    const QStringList drawn = drawnTexts(*section->fileList()->viewport());
    for (const QString &text : {u"new\\nline.txt"_s, u"tab\\tdir"_s, u"old\\nb.txt \u2192"_s})
        EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not among " << drawn.join(u" | "_s).toStdString();
    saveLightAndDarkScreenshots(*section, u"history-files-line-break"_s, QSize(300, 200));

    const QModelIndex row = rowNamed(u"new\\nline.txt"_s);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), u"new\\nline.txt"_s);
    click(row);
    ASSERT_TRUE(workspace.selectedDiffFile());
    // The workspace must receive the path with the real line break. The escaped form is for
    // display, and git would not find a file by it.
    EXPECT_EQ(workspace.selectedDiffFile()->path, u"new\nline.txt"_s);

    press(u"mode"_s);
    section->fileList()->expand(rowNamed(u"tab\\tdir"_s));
    // The folder row is escaped in the same way, and it stands before the file because folders
    // come first in the tree.
    EXPECT_EQ(rows(), (QStringList{u"tab\\tdir/"_s, u"  b.txt"_s, u"new\\nline.txt"_s}));
    EXPECT_TRUE(drawnTexts(*section->fileList()->viewport()).contains(u"tab\\tdir"_s));
}

} // namespace
