/*
 * Drives a ChangesPane widget over view models backed by a fake git service and checks which file
 * and side the workspace's diff ends up on. Each pane test fills the model, creates the pane,
 * changes the selection or the file lists, and compares the diff with the expected text. Pane
 * reactions to list changes are read after ManualScheduler::settle(), while selection changes are
 * read at once. Two value-parameterized tables cover selection and list changes; the last test
 * saves screenshots instead.
 */
#include "Views/Changes/ChangesPane.h"

#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "Views/DesignSystem/WindowTheme.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both sides get the same path and status, so the id alone tells them apart: "b.txt" is the
// unstaged entry and "staged:b.txt" the staged one.
FileChange modifiedSide(const QString &id, const QString &path)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

FileChange unstaged(const QString &path) { return modifiedSide(path, path); }
FileChange staged(const QString &path) { return modifiedSide(u"staged:"_s + path, path); }

class ChangesPaneTest : public testing::Test
{
protected:
    ChangesPaneTest() { repo.path = u"/r"_s; }
    ~ChangesPaneTest() override
    {
        // A test may end with a git call still held, so pending calls are failed first and the
        // resulting work is then settled. This runs in the destructor body, while the pane and
        // view models still exist.
        git.failPending();
        ManualScheduler::settle();
    }

    // Called by each test rather than by the constructor, so that whatever was set beforehand
    // counts as the state the pane is first shown with.
    void build()
    {
        pane = std::make_unique<ChangesPane>(&model, &workspace);
        pane->resize(320, 600);
        pane->show();
        ManualScheduler::settle();
    }

    // The diff pane's file and side, or "" when it is closed.
    QString shownDiff() const
    {
        // Both conditions are needed: the second guards the dereference below. The null QString
        // returned here compares equal to an empty one.
        if (!workspace.isDiffPaneVisible() || !workspace.selectedDiffFile())
            return {};
        return workspace.selectedDiffFile()->path + (workspace.diffSourceIsStaged() ? u" staged"_s : u" unstaged"_s);
    }

    // Declaration order matters: git binds to *gitService, and pane comes last so that it is
    // destroyed before the view models it was given pointers to.
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ChangesPaneViewModel model{gitService, repo};
    WorkspaceViewModel workspace;
    std::unique_ptr<ChangesPane> pane;
};

struct SelectionCase
{
    std::string name;
    QList<FileChange> selection;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
// messages.
void PrintTo(const SelectionCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneSelection : public ChangesPaneTest, public testing::WithParamInterface<SelectionCase>
{
};

} // namespace

TEST_P(ChangesPaneSelection, ShowsTheLastPathOnTheSideItCameFrom)
{
    // "b.txt" has changes on both sides.
    model.setUnstagedFiles({unstaged(u"a.txt"_s), unstaged(u"b.txt"_s), unstaged(u"B.txt"_s)});
    model.setStagedFiles({staged(u"b.txt"_s), staged(u"c.txt"_s)});
    build();
    const QList<FileChange> &selection = GetParam().selection;
    // The set drops the order in which a row lists its files, so the expected result cannot depend
    // on click order.
    model.setSelectedFiles(QSet<FileChange>(selection.begin(), selection.end()));
    EXPECT_EQ(shownDiff(), GetParam().shown);
    EXPECT_FALSE(workspace.diffSourceCommitHash().has_value());
    EXPECT_FALSE(workspace.diffSourceIsMerge());
}

// In plain text order "B.txt" sorts before "a.txt" because uppercase letters have lower code
// points, so that row expects a.txt; ignoring case would give B.txt. Row names become test name
// suffixes and must be unique, using letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneSelection,
    testing::Values(SelectionCase{"two_files", {unstaged(u"a.txt"_s), unstaged(u"b.txt"_s)}, u"b.txt unstaged"_s},
                    SelectionCase{"plain_text_order", {unstaged(u"B.txt"_s), unstaged(u"a.txt"_s)}, u"a.txt unstaged"_s},
                    SelectionCase{"both_sides_unstaged_entry", {unstaged(u"b.txt"_s)}, u"b.txt unstaged"_s},
                    SelectionCase{"both_sides_staged_entry", {staged(u"b.txt"_s)}, u"b.txt staged"_s},
                    SelectionCase{"staged_only", {staged(u"c.txt"_s)}, u"c.txt staged"_s},
                    SelectionCase{"empty", {}, QString()}),
    [](const testing::TestParamInfo<SelectionCase> &info) { return info.param.name; });

TEST_F(ChangesPaneTest, ClearingTheSelectionLeavesTheDiffOpen)
{
    model.setUnstagedFiles({unstaged(u"a.txt"_s)});
    build();
    model.setSelectedFiles({unstaged(u"a.txt"_s)});
    model.setSelectedFiles({});
    EXPECT_EQ(shownDiff(), u"a.txt unstaged"_s);
}

TEST_F(ChangesPaneTest, DoesNothingForTheStateItIsFirstShownWith)
{
    model.setUnstagedFiles({unstaged(u"a.txt"_s)});
    model.setSelectedFiles({unstaged(u"a.txt"_s)});
    // The diff is already on a file in neither list while a.txt is selected. Creating the pane
    // must neither open a.txt nor close gone.txt.
    workspace.showDiff(unstaged(u"gone.txt"_s), std::nullopt, false, false);
    build();
    EXPECT_EQ(shownDiff(), u"gone.txt unstaged"_s);
}

namespace {

struct ListCase
{
    std::string name;
    QList<FileChange> unstagedAfter;
    QList<FileChange> stagedAfter;
    bool closes;
};

void PrintTo(const ListCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneLists : public ChangesPaneTest, public testing::WithParamInterface<ListCase>
{
};

} // namespace

// The diff shows "a.txt", staged only; "x.txt" has unstaged changes.
TEST_P(ChangesPaneLists, ClosesTheDiffOnlyWhenItsFileLeftBothListsAndTheCountChanged)
{
    model.setUnstagedFiles({unstaged(u"x.txt"_s)});
    model.setStagedFiles({staged(u"a.txt"_s)});
    build();
    model.setSelectedFiles({staged(u"a.txt"_s)});
    // Stops here if the diff never opened; otherwise the rows that expect it closed would pass for
    // nothing.
    ASSERT_EQ(shownDiff(), u"a.txt staged"_s);

    model.setUnstagedFiles(GetParam().unstagedAfter);
    model.setStagedFiles(GetParam().stagedAfter);
    // Settling once after both writes means the final lists are what the expectation judges.
    ManualScheduler::settle();
    EXPECT_EQ(shownDiff(), GetParam().closes ? QString() : u"a.txt staged"_s);
}

// The lists start with two entries in total. "committed" leaves one and a.txt is gone, so the diff
// closes; "replaced_by_another_file" also loses a.txt but still totals two, so it stays. With
// a.txt left on the unstaged side its id differs from the shown one, yet the diff stays, so the
// path is what counts.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneLists,
    testing::Values(ListCase{"committed", {unstaged(u"x.txt"_s)}, {}, true},
                    ListCase{"committed_with_unstaged_change_left", {unstaged(u"a.txt"_s)}, {}, false},
                    ListCase{"replaced_by_another_file", {unstaged(u"x.txt"_s)}, {staged(u"z.txt"_s)}, false},
                    ListCase{"moved_to_the_other_list", {unstaged(u"x.txt"_s), unstaged(u"a.txt"_s)}, {}, false},
                    ListCase{"count_grows_file_stays", {unstaged(u"x.txt"_s), unstaged(u"y.txt"_s)}, {staged(u"a.txt"_s)}, false},
                    ListCase{"count_grows_file_gone", {unstaged(u"x.txt"_s), unstaged(u"y.txt"_s)}, {staged(u"z.txt"_s), staged(u"w.txt"_s)}, true}),
    [](const testing::TestParamInfo<ListCase> &info) { return info.param.name; });

TEST_F(ChangesPaneTest, StagingTheOnlyChangeOfTheShownFileKeepsItsDiff)
{
    // Keeps the stage call pending, so the test itself decides when the lists change.
    git.hold(u"stage"_s);
    model.setUnstagedFiles({unstaged(u"a.txt"_s), unstaged(u"x.txt"_s)});
    build();
    model.setSelectedFiles({unstaged(u"a.txt"_s)});
    model.stageFile(unstaged(u"a.txt"_s));
    ManualScheduler::settle();
    EXPECT_EQ(shownDiff(), u"a.txt unstaged"_s);
    // The lists may be written one after the other; in between the file is in neither list.
    model.setUnstagedFiles({unstaged(u"x.txt"_s)});
    // No settling happens between the two writes. The lists end with two entries again and a.txt
    // present, and the diff keeps its unstaged side.
    model.setStagedFiles({staged(u"a.txt"_s)});
    ManualScheduler::settle();
    EXPECT_EQ(shownDiff(), u"a.txt unstaged"_s);
}

TEST_F(ChangesPaneTest, NothingToCloseWithoutADiff)
{
    model.setUnstagedFiles({unstaged(u"a.txt"_s)});
    build();
    model.setUnstagedFiles({});
    ManualScheduler::settle();
    // Asks for visibility directly, since shownDiff() would also be empty for a visible pane
    // without a file.
    EXPECT_FALSE(workspace.isDiffPaneVisible());
}

TEST(ChangesPaneRender, RendersSampleChanges)
{
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    RepoEntry repo;
    repo.path = u"/r"_s;
    TestThemeEngine theme;
    ChangesPaneViewModel model(gitService, repo);
    WorkspaceViewModel workspace;
    model.setUnstagedFiles({unstaged(u"src/main.c"_s), unstaged(u"README.md"_s)});
    model.setStagedFiles({staged(u"src/app.c"_s)});
    model.toggleSearch();
    // Matches two of the three paths; README.md does not contain the text.
    model.setSearchText(u"src"_s);
    model.setCommitSubject(u"Teach the parser about quoted paths"_s);
    model.setCommitDescription(u"Paths with spaces came back split in two."_s);
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    saveLightAndDarkScreenshots(pane, u"changes-pane"_s, QSize(340, 520));
    // Reuses the same pane, so the search text and file lists carry over into this shot, now with
    // a 76-character subject and no description.
    model.setRepoState(RepositoryState::merging);
    model.setCommitSubject(QString(76, u'x'));
    model.setCommitDescription(QString());
    saveScreenshot(pane, u"changes-pane-merging-long-subject-dark"_s);
}
