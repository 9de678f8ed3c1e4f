/*
 * Drives a DiffPaneModel through the workspace and diff view models and checks what it loads,
 * shows, keeps and drops. Nearly all the tests use a fake service whose inspection, diff and
 * commit-diff calls are held, so the test decides when and in which order answers arrive. The
 * usual path is a selection through showDiff, a settle that lets the model react, an answer to the
 * inspection, and then an answer to the diff that follows it. Commit sources skip the inspection,
 * and untracked files may be shown without any diff call. Fixtures for untracked text add a
 * temporary folder and wait on the event loop for the read, and the last test runs the native
 * service on a temporary repository.
 */
#include "ViewModels/DiffPaneModel.h"

#include "Models/CodeDiffContent.h"
#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/DiffSamples.h"
#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FakeGitServiceFixture.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The path doubles as the id, so two calls with the same path describe the same file. The status
// does not pick the side that is compared; the staged flag given to showDiff does that.
FileChange tracked(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return file;
}

// Differs from tracked() in the status alone, yet that status sends the model down another route:
// a folder listing, a read from disk or a made-up diff in place of a diff call.
FileChange untracked(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::untracked();
    return file;
}

// Starts from the two-hunk sample and replaces the id and both paths, so the result has hunks
// unless a test clears them. A default QString on one side stands for a file that does not exist
// there, as in a deletion or an addition.
FileDiff fileDiff(const QString &oldPath, const QString &newPath)
{
    FileDiff file = DiffSamples::twoHunks();
    file.id = QUuid::createUuid();
    file.oldPath = oldPath;
    file.newPath = newPath;
    return file;
}

// Each result gets a fresh id, which lets a test prove that what the model caches stems from this
// very answer.
DiffResult resultOf(QList<FileDiff> files)
{
    DiffResult result;
    result.id = QUuid::createUuid();
    result.files = std::move(files);
    return result;
}

// Sets just the policy and the encoding. Tests that depend on the size or the directory entries
// fill in that metadata on the returned value.
FileInspection inspection(FileOpenPolicy policy, std::optional<QStringConverter::Encoding> encoding = std::nullopt)
{
    FileInspection result;
    result.policy = policy;
    result.metadata.encoding = encoding;
    return result;
}

// Joins both paths of each file, not just the new one: a rename gives "a>b", a deletion "gone>",
// an addition ">new". The order is kept, so comparing the lists checks the order too.
QStringList newPaths(const DiffResult &result)
{
    QStringList paths;
    for (const FileDiff &file : result.files)
        paths.append(file.oldPath + u'>' + file.newPath);
    return paths;
}

// These names pick the fake's queue of calls to hold, count, finish or fail, so a typing error
// here would watch a queue that no call enters.
const QString inspectOp = u"inspectFile"_s;
const QString diffOp = u"diff"_s;
const QString commitDiffOp = u"commitDiff"_s;

class DiffPaneModelTest : public testing::Test
{
protected:
    // The repository is set and the calls are held before a test can select anything, so no load
    // is answered on its own.
    DiffPaneModelTest()
    {
        diffViewModel.setRepo(repoAt(u"/r"_s));
        for (const QString &op : {inspectOp, diffOp, commitDiffOp})
            git->hold(op);
    }

    // Runs before the members are destroyed, so whatever follows from a failed call still finds
    // the model and both view models alive. The order matters: holding ends, then the pending
    // calls fail, then the follow-up work runs.
    ~DiffPaneModelTest() override
    {
        // A load whose inspection fails goes on to its diff: that call must not be held.
        for (const QString &op : {inspectOp, diffOp, commitDiffOp})
            git->stopHolding(op);
        git->failPending();
        ManualScheduler::settle();
    }

    static void settle() { ManualScheduler::settle(); }

    // Shows the file on the working-tree side and lets the key change reach the model.
    void select(const FileChange &file, bool staged = false)
    {
        // With no commit given, the source is the working tree, or the index when staged is true.
        workspace.showDiff(file, std::nullopt, false, staged);
        settle();
    }

    // Answers the newest inspection.
    void answerInspection(std::optional<FileInspection> answer = FileInspection())
    {
        // Answered calls keep their place in the queue and stay in heldCount, so the newest call
        // sits at count minus one and index 0 remains the first call of the test.
        const qsizetype last = git->heldCount(inspectOp) - 1;
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on
        // and is reported as failed.
        ASSERT_GE(last, 0);
        // An empty optional makes the inspection fail, which is different from passing a default
        // FileInspection.
        if (answer)
            git->finish(inspectOp, last, *answer);
        else
            git->fail(inspectOp, last, GitServiceError::invalidInput(u"x"_s));
        settle();
    }

    void answerDiff(const DiffResult &result)
    {
        // Needs a diff call that has already been made: with none the index would be -1. Plain
        // commits go to the other queue, so their tests finish that call directly.
        git->finish(diffOp, git->heldCount(diffOp) - 1, result);
        settle();
    }

    // The calls that begin a load: the inspection, or a commit's diff (which has none).
    qsizetype loadCalls() const { return git->heldCount(inspectOp) + git->heldCount(commitDiffOp); }

    // The declaration order matters. The service must exist before diffViewModel takes it, and
    // model is last because it points at the two view models; destruction runs in reverse, so the
    // model goes first.
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPaneModel model{&workspace, &diffViewModel};
};

} // namespace

// The parts are the repository path, the file path, the commit or "unstaged", the staged flag,
// full context and the retry count. No settle is needed between the steps, since the key follows
// the current state at once.
TEST_F(DiffPaneModelTest, ReloadKeyJoinsTheSixParts)
{
    EXPECT_EQ(model.reloadKey(), u"/r|none|unstaged|unstaged|false|0"_s);
    workspace.showDiff(tracked(u"src/a.c"_s), std::nullopt, false, true);
    // The staged flag shows in the fourth part; the third still reads "unstaged" because no commit
    // is set.
    EXPECT_EQ(model.reloadKey(), u"/r|src/a.c|unstaged|staged|false|0"_s);
    // The merge flag is true here, but no part of the key shows it.
    workspace.showDiff(tracked(u"src/a.c"_s), u"abc123"_s, true, false);
    model.setFullContext(true);
    model.retry();
    model.retry();
    // Two retries give the final 2: the count grows with each call and is not a yes-or-no flag.
    EXPECT_EQ(model.reloadKey(), u"/r|src/a.c|abc123|unstaged|true|2"_s);
    diffViewModel.setRepo(std::nullopt);
    // Losing the repository empties the first part and leaves the other five as they were.
    EXPECT_EQ(model.reloadKey(), u"|src/a.c|abc123|unstaged|true|2"_s);
}

// Covers two rules: a selection made before activate() waits for it, and the several fields
// written by one showDiff end in a single load.
TEST_F(DiffPaneModelTest, NothingLoadsBeforeThePaneIsShownAndOneSelectionLoadsOnce)
{
    workspace.showDiff(tracked(u"a.c"_s), std::nullopt, false, true);
    settle();
    EXPECT_EQ(loadCalls(), 0);
    // Activation picks up the selection that is already there, so a.c needs no second showDiff.
    model.activate();
    settle();
    EXPECT_EQ(loadCalls(), 1);
    // One selection writes the file, the commit, the merge and the staged flags.
    workspace.showDiff(tracked(u"b.c"_s), u"abc"_s, true, false);
    settle();
    // The 1 is still the inspection of a.c. A merge commit goes through the diff queue, which
    // loadCalls() leaves out, so the new load shows in the next check instead.
    EXPECT_EQ(loadCalls(), 1) << "the commit's file is not inspected";
    EXPECT_EQ(git->heldCount(diffOp), 1);
    // A merge is compared with its first parent, index 0, and the request carries no path: the
    // model cuts the answer down to the selected file afterwards.
    EXPECT_EQ(git->heldCall(diffOp, 0).arguments, (QStringList{u"/r"_s, u"commit(hash: \"abc\", parentIndex: 0)"_s, QString()}));
}

// One row describes a selection and the call it must cause. The arguments are the texts the fake
// records: the repository, then the source or bare hash, then the number of context lines.
struct RouteCase
{
    const char *name;
    std::optional<QString> commit;
    bool isMerge;
    bool isStaged;
    bool fullContext;
    QString operation;
    QStringList arguments;
};

// GoogleTest finds this overload by the argument's type and prints the case name in messages,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const RouteCase &c, std::ostream *os) { *os << c.name; }

class DiffPaneRouting : public DiffPaneModelTest, public testing::WithParamInterface<RouteCase> {};

// Each source reaches its own service call, with 99999 context lines only in full context; the
// index and the working tree are asked for the shown file alone.
TEST_P(DiffPaneRouting, AsksTheServiceForTheSource)
{
    const RouteCase &c = GetParam();
    // Set before activation so that it belongs to the first load; a later change would alter the
    // key and start a second one.
    model.setFullContext(c.fullContext);
    workspace.showDiff(tracked(u"a.c"_s), c.commit, c.isMerge, c.isStaged);
    model.activate();
    settle();
    // Without a commit the diff is requested after the inspection is answered, so the test must
    // answer it before any diff call can be counted.
    if (!c.commit)
        answerInspection();
    EXPECT_EQ(git->heldCount(inspectOp), c.commit ? 0 : 1);
    // Summing both queues shows that one call was made in total. The next check then shows that it
    // went to the expected operation, and being fatal it guards the access to call 0.
    EXPECT_EQ(git->heldCount(diffOp) + git->heldCount(commitDiffOp), 1);
    ASSERT_EQ(git->heldCount(c.operation), 1);
    EXPECT_EQ(git->heldCall(c.operation, 0).arguments, c.arguments);
}

// Follow "merge": the commit is "abc" and isMerge is true, so the call is diff with commit(hash:
// "abc", parentIndex: 0). With isMerge false the same commit goes to commitDiff with the bare
// hash. The case names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Sources, DiffPaneRouting,
    testing::Values(
        RouteCase{"unstaged", std::nullopt, false, false, false, diffOp, {u"/r"_s, u"unstaged(paths: [\"a.c\"])"_s, QString()}},
        RouteCase{"unstaged_full", std::nullopt, false, false, true, diffOp, {u"/r"_s, u"unstaged(paths: [\"a.c\"])"_s, u"99999"_s}},
        RouteCase{"staged", std::nullopt, false, true, false, diffOp, {u"/r"_s, u"staged(paths: [\"a.c\"])"_s, QString()}},
        RouteCase{"staged_full", std::nullopt, false, true, true, diffOp, {u"/r"_s, u"staged(paths: [\"a.c\"])"_s, u"99999"_s}},
        RouteCase{"commit", u"abc"_s, false, false, false, commitDiffOp, {u"/r"_s, u"abc"_s, QString()}},
        RouteCase{"commit_full", u"abc"_s, false, false, true, commitDiffOp, {u"/r"_s, u"abc"_s, u"99999"_s}},
        // A commit's staged flag means nothing.
        RouteCase{"commit_staged", u"abc"_s, false, true, false, commitDiffOp, {u"/r"_s, u"abc"_s, QString()}},
        RouteCase{"merge", u"abc"_s, true, false, false, diffOp,
                  {u"/r"_s, u"commit(hash: \"abc\", parentIndex: 0)"_s, QString()}},
        RouteCase{"merge_full", u"abc"_s, true, false, true, diffOp,
                  {u"/r"_s, u"commit(hash: \"abc\", parentIndex: 0)"_s, u"99999"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// The callback receives all three objects and touches the one that its case is about. The number
// of loads is the expected rise of both the service calls and the load generation.
struct KeyCase
{
    const char *name;
    std::function<void(WorkspaceViewModel &, DiffDetailViewModel &, DiffPaneModel &)> change;
    int loads;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class DiffPaneReloadKey : public DiffPaneModelTest, public testing::WithParamInterface<KeyCase> {};

// Only the values of the key load; each of them loads exactly once.
TEST_P(DiffPaneReloadKey, LoadsOnlyWhenTheKeyChanges)
{
    // The first load is carried through to a shown diff before the baseline is taken, so what is
    // counted afterwards comes from the change alone.
    workspace.showDiff(tracked(u"a.c"_s), std::nullopt, false, false);
    model.activate();
    settle();
    answerInspection();
    answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    ASSERT_EQ(model.content(), DiffPaneModel::Content::diff);
    const qsizetype before = loadCalls();
    const quint64 generation = model.loadGeneration();

    GetParam().change(workspace, diffViewModel, model);
    settle();
    EXPECT_EQ(loadCalls() - before, GetParam().loads);
    // The generation must move in step with the calls: a key that stays the same leaves it alone,
    // and a new key raises it by one.
    EXPECT_EQ(model.loadGeneration() - generation, quint64(GetParam().loads));
}

// In "merge_flag_alone" the flag is not part of the key, so nothing loads. "source" switches from
// the working tree to commit "abc" with isMerge false, which makes a commitDiff call that
// loadCalls() counts. In "retry" nothing but the counter in the key differs, and that is enough
// for a load.
INSTANTIATE_TEST_SUITE_P(
    Changes, DiffPaneReloadKey,
    testing::Values(
        KeyCase{"mode", [](auto &, auto &, auto &m) { m.setCodeDiffMode(CodeDiffMode::split); }, 0},
        KeyCase{"markdown", [](auto &, auto &, auto &m) { m.showRenderedMarkdown(); }, 0},
        KeyCase{"show_anyway", [](auto &, auto &, auto &m) { m.showLargeFileAnyway(); }, 0},
        KeyCase{"merge_flag_alone", [](auto &w, auto &, auto &) { w.showDiff(tracked(u"a.c"_s), std::nullopt, true, false); }, 0},
        KeyCase{"same_file_again", [](auto &w, auto &, auto &) { w.showDiff(tracked(u"a.c"_s), std::nullopt, false, false); }, 0},
        KeyCase{"path", [](auto &w, auto &, auto &) { w.showDiff(tracked(u"b.c"_s), std::nullopt, false, false); }, 1},
        KeyCase{"source", [](auto &w, auto &, auto &) { w.showDiff(tracked(u"a.c"_s), u"abc"_s, false, false); }, 1},
        KeyCase{"staged", [](auto &w, auto &, auto &) { w.showDiff(tracked(u"a.c"_s), std::nullopt, false, true); }, 1},
        KeyCase{"full_context", [](auto &, auto &, auto &m) { m.setFullContext(true); }, 1},
        KeyCase{"retry", [](auto &, auto &, auto &m) { m.retry(); }, 1},
        KeyCase{"repository", [](auto &, auto &d, auto &) { d.setRepo(repoAt(u"/other"_s)); }, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiffPaneModelTest, ClosingThePaneClearsTheResultsAndLoadsNothing)
{
    select(tracked(u"a.c"_s));
    model.activate();
    settle();
    answerInspection();
    answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    const quint64 generation = model.loadGeneration();
    workspace.closeDiffPane();
    settle();
    // Closing removes the file from the key, so the generation rises although there is no file
    // left to load.
    EXPECT_EQ(model.loadGeneration(), generation + 1);
    EXPECT_FALSE(model.cachedDiff());
    EXPECT_FALSE(model.fileInspection());
    // With the diff, the inspection and the error all absent, the content falls back to loading;
    // it does not mean that a call is under way.
    EXPECT_EQ(model.content(), DiffPaneModel::Content::loading);
}

// The late answer is tried both as a result and as an error, since either could overwrite what the
// pane shows.
struct StaleCase
{
    const char *name;
    bool fails;
};

class DiffPaneStaleLoad : public DiffPaneModelTest, public testing::WithParamInterface<StaleCase> {};

// A's slow diff answers after B has shown: B's content stays, with no error.
TEST_P(DiffPaneStaleLoad, ALateAnswerForAnEarlierFileIsDropped)
{
    select(tracked(u"a.c"_s));
    model.activate();
    settle();
    answerInspection();
    ASSERT_EQ(git->heldCount(diffOp), 1);

    // The second file is untracked and large, so its inspection alone is enough to show it. No
    // second diff call is made, and index 0 in the diff queue still belongs to a.c.
    select(untracked(u"b.log"_s));
    answerInspection(inspection(FileOpenPolicy::largeText));
    // Fatal because the next line dereferences the pointer.
    ASSERT_NE(model.shownFile(), nullptr);
    EXPECT_EQ(model.shownFile()->newPath, u"b.log"_s);

    if (GetParam().fails)
        git->fail(diffOp, 0, GitServiceError::commandFailed(u"git diff"_s, u"fatal: late"_s));
    else
        git->finish(diffOp, 0, resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    settle();
    ASSERT_NE(model.shownFile(), nullptr);
    EXPECT_EQ(model.shownFile()->newPath, u"b.log"_s);
    // The made-up file for b.log has no hunks while the late answer for a.c has two, so hunks here
    // would mean that the old answer got in.
    EXPECT_TRUE(model.shownFile()->hunks.isEmpty());
    EXPECT_FALSE(model.diffLoadError());
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::diff);
}

INSTANTIATE_TEST_SUITE_P(Answers, DiffPaneStaleLoad,
                         testing::Values(StaleCase{"result", false}, StaleCase{"error", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks the earlier step of a load: here the inspection is overtaken, before any diff has been
// asked for.
TEST_F(DiffPaneModelTest, ALateInspectionForAnEarlierFileIsDropped)
{
    select(tracked(u"a.c"_s));
    model.activate();
    settle();
    select(untracked(u"b.png"_s));
    // Answers index 1, the call for b.png, while index 0 for a.c is still open. The two answers
    // carry different policies so that the check below can tell them apart.
    answerInspection(inspection(FileOpenPolicy::image));
    git->finish(inspectOp, 0, inspection(FileOpenPolicy::directory));
    settle();
    ASSERT_TRUE(model.fileInspection());
    EXPECT_EQ(model.fileInspection()->policy, FileOpenPolicy::image);
    // An accepted inspection of the tracked a.c would have led to a diff call, so a count of zero
    // shows that its load stopped.
    EXPECT_EQ(git->heldCount(diffOp), 0) << "A's load went no further";
}

// The expected files are written in the form newPaths() returns, old path, ">" and new path, in
// the order of the service's answer.
struct FilterCase
{
    const char *name;
    QString selected;
    QStringList shown;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class DiffPaneFilter : public DiffPaneModelTest, public testing::WithParamInterface<FilterCase> {};

// The repository-wide diff is cut down to the files of the selected path, by old or new path.
TEST_P(DiffPaneFilter, KeepsTheFilesOfTheSelectedPath)
{
    select(tracked(GetParam().selected));
    model.activate();
    settle();
    answerInspection();
    // One answer covers a rename, a plain change, a deletion, an addition and a second entry whose
    // old path is c, so each case filters the same list.
    const DiffResult all = resultOf({fileDiff(u"a"_s, u"b"_s), fileDiff(u"c"_s, u"c"_s), fileDiff(u"gone"_s, QString()),
                                     fileDiff(QString(), u"new"_s), fileDiff(u"c"_s, u"c2"_s)});
    answerDiff(all);
    ASSERT_TRUE(model.cachedDiff());
    // Filtering removes files but keeps the id of the service's result.
    EXPECT_EQ(model.cachedDiff()->id, all.id);
    EXPECT_EQ(newPaths(*model.cachedDiff()), GetParam().shown);
    // An answer in which no file matches is a finished load with nothing to show, which is neither
    // an error nor still loading.
    EXPECT_EQ(model.content(),
              GetParam().shown.isEmpty() ? DiffPaneModel::Content::noChanges : DiffPaneModel::Content::diff);
}

// Take "c": the entry c>c matches on both sides but is listed once, c>c2 matches by its old path,
// and the rest drop out, leaving two files in their first order. "ne" is the start of "new" and
// still matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, DiffPaneFilter,
    testing::Values(FilterCase{"old_path_of_a_rename", u"a"_s, {u"a>b"_s}},
                    FilterCase{"new_path_of_a_rename", u"b"_s, {u"a>b"_s}},
                    FilterCase{"both_in_order", u"c"_s, {u"c>c"_s, u"c>c2"_s}},
                    FilterCase{"deleted", u"gone"_s, {u"gone>"_s}},
                    FilterCase{"added", u"new"_s, {u">new"_s}},
                    FilterCase{"no_longer_differs", u"x"_s, {}},
                    // Whole paths only.
                    FilterCase{"prefix_only", u"ne"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The error text reaches the pane, so the user part of a URL in it must be cut out while the host
// and path stay readable.
TEST_F(DiffPaneModelTest, AFailedLoadShowsTheErrorWithoutUserInfoAndRetryLoadsOnceMore)
{
    select(tracked(u"a.c"_s));
    model.activate();
    settle();
    answerInspection();
    git->fail(diffOp, 0,
              GitServiceError::commandFailed(u"git diff"_s,
                                             u"fatal: unable to access 'https://alice:s3cret@h/r.git/': 403"_s));
    settle();
    ASSERT_EQ(model.content(), DiffPaneModel::Content::error);
    ASSERT_TRUE(model.diffLoadError());
    EXPECT_TRUE(model.diffLoadError()->contains(u"'https://h/r.git/'"_s)) << model.diffLoadError()->toStdString();
    EXPECT_FALSE(model.diffLoadError()->contains(u"s3cret"_s));
    EXPECT_FALSE(model.diffLoadError()->contains(u"alice"_s));

    // A retry changes nothing but the counter in the key, so it repeats the whole load, starting
    // with a new inspection.
    model.retry();
    settle();
    EXPECT_EQ(model.content(), DiffPaneModel::Content::loading) << "the error is cleared by the new load";
    answerInspection();
    // Two calls in all: the one that failed and the one made by the retry. The count is checked
    // again after the answer to show that a successful load starts no further one.
    ASSERT_EQ(git->heldCount(diffOp), 2);
    answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    EXPECT_EQ(model.content(), DiffPaneModel::Content::diff);
    settle();
    EXPECT_EQ(git->heldCount(diffOp), 2);
}

TEST_F(DiffPaneModelTest, AFailedInspectionCountsAsTextAndTheDiffLoads)
{
    select(tracked(u"a.c"_s));
    model.activate();
    settle();
    // The missing answer fails the inspection. The model then keeps no inspection at all, and the
    // load still goes on to the diff.
    answerInspection(std::nullopt);
    EXPECT_FALSE(model.fileInspection());
    answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    EXPECT_EQ(model.content(), DiffPaneModel::Content::diff);
}

// Ties the policy reported by the inspection to the two things that depend on it: whether the
// made-up file counts as binary, and which mode the pane ends up in.
struct PolicyCase
{
    const char *name;
    FileOpenPolicy policy;
    bool isBinary;
    CodeDiffMode mode;
};

void PrintTo(const PolicyCase &c, std::ostream *os) { *os << c.name; }

class DiffPaneUntrackedPolicy : public DiffPaneModelTest, public testing::WithParamInterface<PolicyCase> {};

// An untracked file not read as text stands as one added file without hunks; only a large text
// file keeps the mode.
TEST_P(DiffPaneUntrackedPolicy, ShowsTheSyntheticDiff)
{
    const PolicyCase &c = GetParam();
    select(untracked(u"dir/new.bin"_s));
    model.activate();
    settle();
    answerInspection(inspection(c.policy));
    ASSERT_NE(model.shownFile(), nullptr);
    const FileDiff &file = *model.shownFile();
    EXPECT_EQ(file.oldPath, QString());
    EXPECT_EQ(file.newPath, u"dir/new.bin"_s);
    EXPECT_EQ(file.status, DiffStatus::added);
    EXPECT_EQ(file.isBinary, c.isBinary);
    EXPECT_TRUE(file.hunks.isEmpty());
    EXPECT_EQ(file.additions, 0);
    EXPECT_EQ(file.deletions, 0);
    // The file and the result around it are made by the model and not by the service, so the model
    // has to give both of them ids.
    EXPECT_FALSE(file.id.isNull());
    EXPECT_FALSE(model.cachedDiff()->id.isNull());
    EXPECT_EQ(model.codeDiffMode(), c.mode);
    // The inspection alone settled what to show, so the service is not asked for a diff.
    EXPECT_EQ(git->heldCount(diffOp), 0);
}

// A large text file is still text, so it is not marked binary and the unified mode stays. The
// other two are marked binary and move the pane to the whole-file mode.
INSTANTIATE_TEST_SUITE_P(Policies, DiffPaneUntrackedPolicy,
                         testing::Values(PolicyCase{"large_text", FileOpenPolicy::largeText, false, CodeDiffMode::diff},
                                         PolicyCase{"image", FileOpenPolicy::image, true, CodeDiffMode::file},
                                         PolicyCase{"unsupported", FileOpenPolicy::unsupported, true, CodeDiffMode::file}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiffPaneModelTest, AnUntrackedFolderListsItsEntriesAndForcesTheWholeFileMode)
{
    select(untracked(u"sub"_s));
    model.activate();
    settle();
    FileInspection folder = inspection(FileOpenPolicy::directory);
    // The names are out of order on purpose of the check: equality below shows that the model
    // passes the list on without sorting it.
    folder.metadata.directoryEntries = QStringList{u"b"_s, u"a"_s, u"c"_s};
    answerInspection(folder);
    EXPECT_EQ(model.content(), DiffPaneModel::Content::untrackedFolder);
    EXPECT_EQ(model.directoryEntries(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    // A folder gets neither a made-up diff nor text read from disk; the listing is all there is.
    EXPECT_FALSE(model.cachedDiff());
    EXPECT_FALSE(model.untrackedContent());
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::file);

    // A tracked path that is a folder is no untracked folder.
    select(tracked(u"sub2"_s));
    // The same directory answer for a tracked path does not count as an untracked folder. No diff
    // has been answered for it, so the pane is still loading.
    answerInspection(folder);
    EXPECT_FALSE(model.isUntrackedDirectory());
    EXPECT_EQ(model.content(), DiffPaneModel::Content::loading);
}

// The whole-file view forced by a file without a diff is for that file only: the next text file
// opens in the mode the user chose, also when that choice was the whole file.
TEST_F(DiffPaneModelTest, TheForcedModeIsForThatFileOnly)
{
    model.activate();
    // Each round makes its choice, visits an image and returns to text. With split chosen, the
    // image forces file and a.c brings split back. The file round matters because the forced and
    // chosen modes are equal there, and the choice must still survive.
    for (const CodeDiffMode chosen : {CodeDiffMode::split, CodeDiffMode::file, CodeDiffMode::diff}) {
        SCOPED_TRACE(rawValue(chosen).toStdString());
        model.setCodeDiffMode(chosen);
        select(untracked(u"logo.png"_s));
        settle();
        answerInspection(inspection(FileOpenPolicy::image));
        ASSERT_EQ(model.codeDiffMode(), CodeDiffMode::file);
        EXPECT_TRUE(model.shouldForceFileMode());
        select(tracked(u"a.c"_s));
        answerInspection(inspection(FileOpenPolicy::text));
        answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
        // In the file round the mode alone could not tell a forced view from a chosen one, so the
        // forcing flag is checked as well.
        EXPECT_FALSE(model.shouldForceFileMode());
        EXPECT_EQ(model.codeDiffMode(), chosen);
    }
}

TEST_F(DiffPaneModelTest, WithoutAnInspectionABinaryDiffForcesTheWholeFileMode)
{
    // A commit source makes no inspection call, which leaves the diff's own binary flag as the
    // evidence for forcing the mode.
    workspace.showDiff(tracked(u"logo.png"_s), u"abc"_s, false, false);
    model.activate();
    settle();
    FileDiff binary = fileDiff(u"logo.png"_s, u"logo.png"_s);
    binary.isBinary = true;
    // The sample comes with hunks, so they are removed to match a binary diff, which has no lines
    // to show.
    binary.hunks.clear();
    git->finish(commitDiffOp, 0, resultOf({binary}));
    settle();
    EXPECT_TRUE(model.shouldForceFileMode());
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::file);
}

TEST_F(DiffPaneModelTest, MarkdownRenderingEndsWithAnotherPathOrADiffMode)
{
    select(tracked(u"README.md"_s));
    model.activate();
    settle();
    // This one call sets two things, the whole-file mode and the rendering flag. No inspection is
    // answered in this test, so neither of them depends on a finished load.
    model.showRenderedMarkdown();
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::file);
    EXPECT_TRUE(model.renderMarkdown());
    // Asking again for the whole-file mode keeps the rendering on; only leaving that mode or that
    // path ends it here.
    model.setCodeDiffMode(CodeDiffMode::file);
    EXPECT_TRUE(model.renderMarkdown());

    // The same path on the other side is the same file.
    select(tracked(u"README.md"_s), true);
    EXPECT_TRUE(model.renderMarkdown());
    select(tracked(u"OTHER.md"_s), true);
    EXPECT_FALSE(model.renderMarkdown());
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::file) << "the mode survives the file";

    for (const CodeDiffMode mode : {CodeDiffMode::diff, CodeDiffMode::split}) {
        // Rendering must be turned on anew in each round, since the mode set in the round before
        // has ended it.
        model.showRenderedMarkdown();
        model.setCodeDiffMode(mode);
        EXPECT_FALSE(model.renderMarkdown());
    }
}

TEST_F(DiffPaneModelTest, ShowAnywayLastsUntilTheNextLoad)
{
    select(tracked(u"big.txt"_s));
    model.activate();
    settle();
    model.showLargeFileAnyway();
    EXPECT_TRUE(model.forceLargeFile());
    // A change of mode is not part of the key, so no load starts and the permission stays.
    model.setCodeDiffMode(CodeDiffMode::split);
    EXPECT_TRUE(model.forceLargeFile());
    // Another path starts a load, which takes the permission back before the inspection of the new
    // file has been answered.
    select(tracked(u"big2.txt"_s));
    EXPECT_FALSE(model.forceLargeFile());
}

TEST_F(DiffPaneModelTest, ALoadEndingAfterTheModelIsGoneTouchesNothing)
{
    // A second model beside the fixture's own, which is not activated here and so makes no calls.
    // The held calls therefore belong to the model that is about to be destroyed.
    auto owned = std::make_unique<DiffPaneModel>(&workspace, &diffViewModel);
    select(tracked(u"a.c"_s));
    owned->activate();
    settle();
    answerInspection();
    // The diff call is still open at this point, so its answer arrives when the model that asked
    // for it no longer exists.
    owned.reset();
    answerDiff(resultOf({fileDiff(u"a.c"_s, u"a.c"_s)}));
    // The late answer was taken and led to no new call.
    EXPECT_EQ(git->pendingCount(), 0);
}

// Holds both the current path and the path before a rename, because the check can fall back from
// one to the other.
struct MarkdownCase
{
    QString path;
    std::optional<QString> originalPath;
    bool isMarkdown;
};

class DiffPaneMarkdownFile : public testing::TestWithParam<MarkdownCase> {};

TEST_P(DiffPaneMarkdownFile, IsAPathEndingInDotMdInAnyCase)
{
    FileChange file = tracked(GetParam().path);
    file.originalPath = GetParam().originalPath;
    EXPECT_EQ(DiffPaneModel::isMarkdownFile(file), GetParam().isMarkdown);
}

// The original path counts when the current one is empty: new.txt renamed from old.md is not
// markdown, while an empty path with old.md is. The plain name "md" fails because the dot is part
// of the ending.
INSTANTIATE_TEST_SUITE_P(Paths, DiffPaneMarkdownFile,
                         testing::Values(MarkdownCase{u"README.MD"_s, std::nullopt, true},
                                         MarkdownCase{u"docs/a.md"_s, std::nullopt, true},
                                         MarkdownCase{u"notes.markdown"_s, std::nullopt, false},
                                         MarkdownCase{u"a.mdx"_s, std::nullopt, false},
                                         MarkdownCase{u"md"_s, std::nullopt, false},
                                         MarkdownCase{u"new.txt"_s, u"old.md"_s, false},
                                         MarkdownCase{QString(), u"old.md"_s, true}));

// Untracked files read from a real folder.
class DiffPaneUntrackedFile : public DiffPaneModelTest
{
protected:
    // Replaces the repository that the base constructor set, so the relative paths of the selected
    // files resolve inside the temporary folder.
    DiffPaneUntrackedFile() { diffViewModel.setRepo(repoAt(folder.path())); }

    // The bytes are on disk when this returns, because the QFile is closed as it goes out of
    // scope.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Selects the file, answers its inspection and waits for the read.
    std::optional<QString> contentOf(const QString &name, std::optional<FileInspection> inspected)
    {
        select(untracked(name));
        model.activate();
        settle();
        answerInspection(inspected);
        // Settling the scheduler is not enough for a read from disk, so the event loop runs until
        // the text is there. If the wait ends without it, the empty optional makes the caller's
        // comparison fail.
        if (!serveEventsUntil([this] { return model.untrackedContent().has_value(); }))
            return std::nullopt;
        EXPECT_EQ(model.content(), DiffPaneModel::Content::untrackedFile);
        EXPECT_EQ(git->heldCount(diffOp), 0);
        return model.untrackedContent();
    }

    // Belongs to the derived fixture, so the folder is already removed when the base destructor
    // fails the pending calls and settles.
    QTemporaryDir folder;
};

// An empty inspection stands for a failed one; an inspection without an encoding leaves the model
// to decode without that hint.
struct ReadCase
{
    const char *name;
    QByteArray bytes;
    std::optional<FileInspection> inspection;
    QString text;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class DiffPaneUntrackedRead : public DiffPaneUntrackedFile, public testing::WithParamInterface<ReadCase> {};

TEST_P(DiffPaneUntrackedRead, DecodesWithTheInspectedEncoding)
{
    write(u"f.txt"_s, GetParam().bytes);
    EXPECT_EQ(contentOf(u"f.txt"_s, GetParam().inspection), GetParam().text);
}

// The same é is the two bytes C3 A9 in UTF-8 and the single byte E9 in Latin-1, so the encoding
// decides the text. As UTF-8, E9 followed by "!" is invalid, and the whole file is replaced by the
// notice. The UTF-16 case passes the length 6 because its bytes contain zeros, and its byte order
// mark does not appear in the text.
INSTANTIATE_TEST_SUITE_P(
    Files, DiffPaneUntrackedRead,
    testing::Values(
        ReadCase{"two_lines", "x\ny\n", inspection(FileOpenPolicy::text, QStringConverter::Utf8), u"x\ny\n"_s},
        ReadCase{"empty", "", inspection(FileOpenPolicy::text), u""_s},
        ReadCase{"utf8_without_inspected_encoding", "caf\xC3\xA9", inspection(FileOpenPolicy::text), u"caf\u00E9"_s},
        ReadCase{"latin1", "caf\xE9", inspection(FileOpenPolicy::text, QStringConverter::Latin1), u"caf\u00E9"_s},
        ReadCase{"utf16_with_bom", QByteArray("\xFF\xFEh\0i\0", 6), inspection(FileOpenPolicy::text, QStringConverter::Utf16),
                 u"hi"_s},
        ReadCase{"invalid_utf8", "caf\xE9!", inspection(FileOpenPolicy::text, QStringConverter::Utf8),
                 u"(binary or unreadable file)"_s},
        // A sequence cut off at the end is no text either.
        ReadCase{"truncated_utf8", "caf\xC3", inspection(FileOpenPolicy::text), u"(binary or unreadable file)"_s},
        ReadCase{"inspection_failed", "plain\n", std::nullopt, u"plain\n"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiffPaneUntrackedFile, AFileRemovedBeforeTheReadIsUnreadable)
{
    write(u"gone.txt"_s, "text\n");
    select(untracked(u"gone.txt"_s));
    model.activate();
    settle();
    // The file goes after the selection but before the inspection is answered. The read starts
    // from that answer, so it finds nothing, and the pane gets the notice as its text instead of
    // waiting on.
    ASSERT_TRUE(QFile::remove(folder.filePath(u"gone.txt"_s)));
    answerInspection(inspection(FileOpenPolicy::text, QStringConverter::Utf8));
    ASSERT_TRUE(serveEventsUntil([this] { return model.untrackedContent().has_value(); }));
    EXPECT_EQ(*model.untrackedContent(), u"(binary or unreadable file)"_s);
}

// "Render as markdown" on an untracked file renders the text it read, as a tracked file's whole
// text is; back in the unified mode its lines are added lines again.
TEST_F(DiffPaneUntrackedFile, RenderingMarkdownShowsTheTextThatWasRead)
{
    write(u"notes.md"_s, "# Notes\n\n- one\n");
    ASSERT_EQ(contentOf(u"notes.md"_s, inspection(FileOpenPolicy::text, QStringConverter::Utf8)),
              u"# Notes\n\n- one\n"_s);

    model.showRenderedMarkdown();
    EXPECT_EQ(model.codeDiffMode(), CodeDiffMode::file);
    // The content kind changes at once while the text stays the same, with no wait in between: the
    // view is chosen from text that is already in memory.
    EXPECT_EQ(model.content(), DiffPaneModel::Content::untrackedMarkdown);
    EXPECT_EQ(model.untrackedContent(), u"# Notes\n\n- one\n"_s);

    model.setCodeDiffMode(CodeDiffMode::diff);
    EXPECT_FALSE(model.renderMarkdown());
    EXPECT_EQ(model.content(), DiffPaneModel::Content::untrackedFile);
}

TEST_F(DiffPaneUntrackedFile, ALargeTextFileIsNeverRead)
{
    write(u"big.log"_s, "text\n");
    // The steps are written out because contentOf() waits for text, and here none is expected to
    // come.
    select(untracked(u"big.log"_s));
    model.activate();
    settle();
    answerInspection(inspection(FileOpenPolicy::largeText));
    settle();
    EXPECT_FALSE(model.untrackedContent());
    // The file is still shown, as a made-up diff that is not marked binary, so the pane is not
    // left empty.
    ASSERT_NE(model.shownFile(), nullptr);
    EXPECT_FALSE(model.shownFile()->isBinary);
}

// A name git wrote in bytes that are not UTF-8 names no file here, or the file of the look-alike
// name: the pane says why it cannot show it and reads nothing.
TEST_F(DiffPaneUntrackedFile, ANameThatIsNotUtf8IsExplainedAndNothingIsRead)
{
    // A file with exactly the displayed name exists on disk, so a read by that name would succeed
    // and show the wrong text.
    write(u"bad\uFFFDutf8.txt"_s, "another file\n");
    FileChange file = untracked(u"bad\uFFFDutf8.txt"_s);
    // The flag decides, not the characters in the path: a valid name may contain U+FFFD as well.
    file.hasUndecodableName = true;
    select(file);
    model.activate();
    settle();
    // Not even the inspection is requested; the error is there as soon as the key change has been
    // handled.
    EXPECT_EQ(git->heldCount(inspectOp), 0);
    EXPECT_EQ(model.content(), DiffPaneModel::Content::error);
    EXPECT_FALSE(model.untrackedContent());
    ASSERT_TRUE(model.diffLoadError());
    EXPECT_TRUE(model.diffLoadError()->contains(u"“bad\uFFFDutf8.txt” is not valid UTF-8"_s))
        << model.diffLoadError()->toStdString();
}

// "Show Anyway" on a large untracked file: there is no diff with hunks to show, so its lines are
// read on a worker and shown as a small untracked file's are; "Loading" meanwhile, never a blank.
TEST_F(DiffPaneUntrackedFile, ShowAnywayReadsALargeUntrackedFile)
{
    // Eight bytes are enough, since the file counts as large because of the policy in the answered
    // inspection and not because of its size on disk.
    write(u"big.log"_s, "one\ntwo\n");
    select(untracked(u"big.log"_s));
    model.activate();
    settle();
    answerInspection(inspection(FileOpenPolicy::largeText, QStringConverter::Utf8));
    settle();
    // Before the user asks for more, the content is the made-up diff without hunks, and no text
    // has been read.
    ASSERT_EQ(model.content(), DiffPaneModel::Content::diff);
    EXPECT_FALSE(model.untrackedContent());

    model.showLargeFileAnyway();
    EXPECT_TRUE(model.forceLargeFile());
    // A read that ends before the wait for it begins is taken at once, without a loading state.
    if (!model.untrackedContent()) {
        EXPECT_EQ(model.content(), DiffPaneModel::Content::loading);
    }
    ASSERT_TRUE(serveEventsUntil([this] { return model.untrackedContent().has_value(); }));
    EXPECT_EQ(*model.untrackedContent(), u"one\ntwo\n"_s);
    EXPECT_EQ(model.content(), DiffPaneModel::Content::untrackedFile);

    // The next file starts guarded again.
    select(untracked(u"other.log"_s));
    // Selecting the next file drops both the text that was read and the permission, without
    // waiting for its inspection.
    EXPECT_FALSE(model.untrackedContent());
    EXPECT_FALSE(model.forceLargeFile());
}

// A file beyond what any view reads is not read on "Show Anyway": its notice stays.
TEST_F(DiffPaneUntrackedFile, ShowAnywayReadsNothingBeyondTheDisplayLimit)
{
    write(u"huge.log"_s, "one\ntwo\n");
    select(untracked(u"huge.log"_s));
    model.activate();
    settle();
    FileInspection huge = inspection(FileOpenPolicy::largeText, QStringConverter::Utf8);
    // The size is set in the metadata to one byte over the limit while the file on disk stays
    // tiny. The model must therefore decide from the inspected size, before it opens the file.
    huge.metadata.size = CodeDiffRouting::displayLimitBytes + 1;
    answerInspection(huge);
    settle();
    ASSERT_EQ(model.content(), DiffPaneModel::Content::diff);

    model.showLargeFileAnyway();
    // The request is turned down within the call itself: no read begins and the flag stays off.
    // The checks after the settle show that nothing arrives later either.
    EXPECT_FALSE(model.isReadingUntracked());
    EXPECT_FALSE(model.forceLargeFile());
    settle();
    EXPECT_FALSE(model.untrackedContent());
    EXPECT_EQ(model.content(), DiffPaneModel::Content::diff);
}

// In the unified view, a binary file is shown whole; the text file clicked next shows its diff,
// from the working tree and from a commit alike.
TEST(DiffPaneModelGit, ATextFileAfterABinaryOneOpensInTheUsersMode)
{
    TempRepo repo;
    // The length is given because the data contains zero bytes, at which a QByteArray built
    // without a length would stop.
    repo.write(u"data.bin"_s, QByteArray("\x00\x01\x02binary\x00", 10));
    repo.write(u"a.txt"_s, "one\n");
    repo.commitAll(u"base"_s);
    repo.write(u"data.bin"_s, QByteArray("\x00\x03\x04binary\x00", 10));
    repo.write(u"a.txt"_s, "two\n");
    const QString commit = repo.commitAll(u"change both"_s);
    // Both files now have a third version, so they differ in the commit (first to second) and in
    // the working tree (second to third) alike.
    repo.write(u"data.bin"_s, QByteArray("\x00\x05\x06binary\x00", 10));
    repo.write(u"a.txt"_s, "three\n");

    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel(git);
    diffViewModel.setRepo(repo.entry());
    DiffPaneModel model(&workspace, &diffViewModel);
    model.activate();
    const auto shown = [&](const QString &path) {
        // The kind of content is tested first because shownFile() is dereferenced right after it.
        // Comparing the path keeps the file shown before from ending the wait too early.
        return serveEventsUntil([&] {
            return model.content() == DiffPaneModel::Content::diff && model.shownFile()->newPath == path;
        });
    };
    for (const std::optional<QString> &source : {std::optional<QString>(), std::optional<QString>(commit)}) {
        SCOPED_TRACE(source.value_or(u"working tree"_s).toStdString());
        // Holds at the start of the second round too, because the text file of the first round has
        // brought the unified mode back.
        ASSERT_EQ(model.codeDiffMode(), CodeDiffMode::diff);
        workspace.showDiff(tracked(u"data.bin"_s), source, false, false);
        ASSERT_TRUE(shown(u"data.bin"_s));
        // The mode gets its own wait, so the test does not rely on it changing at the same moment
        // as the content.
        ASSERT_TRUE(serveEventsUntil([&] { return model.codeDiffMode() == CodeDiffMode::file; }));
        EXPECT_TRUE(model.shouldForceFileMode());

        workspace.showDiff(tracked(u"a.txt"_s), source, false, false);
        ASSERT_TRUE(shown(u"a.txt"_s));
        ASSERT_TRUE(serveEventsUntil([&] { return model.codeDiffMode() == CodeDiffMode::diff; }));
        EXPECT_FALSE(model.shouldForceFileMode());
        // Hunks show that the text file has a line diff to display and did not merely get its mode
        // back.
        EXPECT_FALSE(model.shownFile()->hunks.isEmpty());
    }
}
