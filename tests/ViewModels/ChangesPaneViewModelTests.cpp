/*
 * Runs ChangesPaneViewModel against a fake git service and checks what its file lists, selection,
 * search, folder trees, conflicts and commit texts hold afterwards. Many tests set the fake's
 * answers, run a refresh to its end with refreshWith() and then read the model. Tests about
 * overlapping or failing refreshes hold a git call by name, start the refresh, and finish or fail
 * the held call at a chosen moment. Test body and model share the fixture's fake, so its answers
 * must be set before the call that reads them. The local builders make both raw status entries,
 * whose id equals the path, and the one-sided entries the lists are expected to contain.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/RecordingLogSink.h"
#include "support/StatusPrinters.h"
#include "support/UsageSignalTexts.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A status entry as git reports it, with both letters and no display status. The model splits it
// by side: "p" modified on both sides becomes a staged entry with id "staged:p" and an unstaged
// one with id "p".
FileChange trackedAt(const QString &path, TrackedStatus index, TrackedStatus worktree)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::tracked(index, worktree);
    return file;
}

using FileChangeSamples::untrackedAt;

// The three hashes are the same for any path, so a test can recognise them in a ConflictEntry; two
// conflicts built here differ only in id and path.
FileChange unmergedAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::unmerged(ConflictType::bothModified);
    file.baseHash = u"b1"_s;
    file.oursHash = u"o1"_s;
    file.theirsHash = u"t1"_s;
    return file;
}

// Serves as an entry that must end up in neither list.
FileChange ignoredAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::ignored();
    return file;
}

// One side of a tracked path as the lists hold it.
FileChange side(const QString &id, const QString &path, TrackedStatus letter,
                std::optional<QString> originalPath = std::nullopt)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.originalPath = originalPath;
    // The letter sits in the index slot even for an unstaged entry, with the worktree slot left
    // unmodified. List comparisons look at whole entries, so an expected unstaged change has to be
    // built this way too.
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    file.displayStatus = letter;
    return file;
}

// Keeps order and duplicates, so comparing the result checks the sequence as well as the content.
QStringList paths(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.path);
    return out;
}

// The text reappears in the log after "git status failed: ", which is what the failed-refresh test
// compares against.
GitServiceError gitFailure(const QString &text)
{
    return GitServiceError::commandFailed(u"status"_s, text);
}

// Member order matters here: the fake is created before the reference bound to it, and all members
// exist before the constructor body hands the usage recorder to the analytics.
class ChangesPaneTest : public testing::Test
{
protected:
    ChangesPaneTest()
    {
        repo.path = u"/work/repo"_s;
        initializeUsageAnalytics(u"tests"_s, usage);
        // This setting and the analytics client are not owned by the fixture object, so they would
        // carry over into the next test if the destructor did not undo them.
        Log::setShowsPrivateData(true);
    }
    ~ChangesPaneTest() override
    {
        // The destructor body runs before the members are destroyed, so the usage recorder still
        // exists while the analytics is reset.
        Log::setShowsPrivateData(false);
        resetUsageAnalyticsForTesting();
    }

    // The model receives the repository as it stands at this call. A test that needs another state
    // or path changes `repo` first.
    std::unique_ptr<ChangesPaneViewModel> makeModel()
    {
        auto model = std::make_unique<ChangesPaneViewModel>(gitService, repo);
        return model;
    }

    // A refresh with the double's file changes, run to its end.
    void refreshWith(ChangesPaneViewModel &model, const QList<FileChange> &files)
    {
        // Replaces the fake's whole status, so a file left out counts as gone. The status call
        // must not be on hold here, because waitFor() returns only once the refresh has ended.
        git.fileChanges = files;
        QCoro::waitFor(model.refreshStatus());
    }

    // Declared first: the double outlives the model and its pending calls.
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // Binds to the object made on the line above, so it has to stay declared after it.
    FakeGitService &git = *gitService;
    RepoEntry repo;
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
};

TEST_F(ChangesPaneTest, StartsEmptyAndIdleWithTheRepositorysState)
{
    repo.state = RepositoryState::merging;
    // With these calls on hold, one made by the constructor would stay pending and show up in
    // pendingCount() below, instead of being answered unnoticed.
    git.hold(u"status"_s);
    git.hold(u"open"_s);
    git.hold(u"stagedLineStat"_s);
    // Drops whatever was logged during set-up, so the later check sees the model's own lines.
    log.clear();
    const auto model = makeModel();

    EXPECT_EQ(model->repo(), repo);
    EXPECT_EQ(model->repoState(), RepositoryState::merging);
    EXPECT_EQ(model->refreshStatusGeneration(), 0u);
    EXPECT_FALSE(model->isSearchActive());
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_EQ(model->displayMode(), ChangesDisplayMode::list);
    EXPECT_TRUE(model->conflictIDCache().isEmpty());
    EXPECT_TRUE(model->unstagedFiles().isEmpty());
    EXPECT_TRUE(model->stagedFiles().isEmpty());
    EXPECT_TRUE(model->isUnstagedExpanded());
    EXPECT_TRUE(model->isStagedExpanded());
    EXPECT_FALSE(model->isDiscardingAll());
    EXPECT_EQ(model->stagedAdditions(), 0);
    EXPECT_EQ(model->stagedDeletions(), 0);
    EXPECT_FALSE(model->isAmend());
    EXPECT_FALSE(model->isCommitAndPush());
    EXPECT_TRUE(model->commitSubject().isEmpty());
    EXPECT_TRUE(model->commitDescription().isEmpty());
    EXPECT_FALSE(model->pendingAmendPushConfirmation());
    EXPECT_TRUE(model->selectedFiles().isEmpty());
    EXPECT_EQ(ChangesPaneViewModel::subjectCharacterLimit, 72);
    EXPECT_TRUE(model->filteredUnstagedFiles().isEmpty());
    EXPECT_TRUE(model->filteredStagedFiles().isEmpty());
    EXPECT_EQ(model->toastManager(), nullptr);

    // Gives work that the constructor might have queued a chance to run; without this, a deferred
    // refresh would escape the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_EQ(git.statusCallCount, 0);
    EXPECT_EQ(git.pendingCount(), 0);
}

// Seven status entries give three staged and four unstaged ones. "p" and "n" have changes on both
// sides and appear twice, while the ignored entry and the one unmodified on both sides appear
// nowhere. Both lists keep the order of the status.
TEST_F(ChangesPaneTest, SplitsTheStatusIntoStagedAndUnstagedEntries)
{
    // Its worktree side is unmodified, so the rename shows up on the staged side alone, and the
    // original path has to travel with it.
    FileChange renamed = trackedAt(u"new"_s, TrackedStatus::renamed, TrackedStatus::unmodified);
    renamed.originalPath = u"old"_s;
    const QList<FileChange> status = {
        trackedAt(u"p"_s, TrackedStatus::modified, TrackedStatus::modified),
        trackedAt(u"n"_s, TrackedStatus::added, TrackedStatus::modified),
        renamed,
        untrackedAt(u"u"_s),
        unmergedAt(u"c"_s),
        ignoredAt(u"i"_s),
        trackedAt(u"clean"_s, TrackedStatus::unmodified, TrackedStatus::unmodified),
    };
    const auto model = makeModel();
    refreshWith(*model, status);

    EXPECT_EQ(model->stagedFiles(), (QList<FileChange>{
                                        side(u"staged:p"_s, u"p"_s, TrackedStatus::modified),
                                        side(u"staged:n"_s, u"n"_s, TrackedStatus::added),
                                        side(u"staged:new"_s, u"new"_s, TrackedStatus::renamed, u"old"_s),
                                    }));
    // "n" is added in the index but modified in the worktree, so its unstaged entry carries the
    // worktree letter. Untracked and unmerged entries pass through unchanged, with their plain ids
    // and no display status.
    EXPECT_EQ(model->unstagedFiles(), (QList<FileChange>{
                                          side(u"p"_s, u"p"_s, TrackedStatus::modified),
                                          side(u"n"_s, u"n"_s, TrackedStatus::modified),
                                          untrackedAt(u"u"_s),
                                          unmergedAt(u"c"_s),
                                      }));
    EXPECT_EQ(log.lines(u"staging"_s),
              (QStringList{u"op=status.refresh"_s, u"op=status.refreshed staged=3 unstaged=4"_s}));
}

// One way for two overlapping refreshes to end. The instantiation below covers all four
// combinations of the two flags.
struct StaleCase
{
    const char *name;
    bool olderAnswersFirst;
    // An outdated refresh that fails has to be as silent as one that succeeds: the test expects no
    // error line in either case.
    bool olderFails;
};

class ChangesPaneStaleRefresh : public ChangesPaneTest, public testing::WithParamInterface<StaleCase>
{
};

// Two refreshes are in flight at once, and the generation counter stands at 2 after both have
// started. Whatever the order of the answers, the list must end up with the second one's file and
// be written once.
TEST_P(ChangesPaneStaleRefresh, OnlyTheNewestRefreshWrites)
{
    // Must come before the refreshes start, so that both status calls are pending together and the
    // test decides which one is answered first.
    git.hold(u"status"_s);
    const auto model = makeModel();
    QSignalSpy unstagedWrites(model.get(), &ChangesPaneViewModel::unstagedFilesChanged);
    auto older = model->refreshStatus();
    auto newer = model->refreshStatus();
    ASSERT_EQ(git.heldCount(u"status"_s), 2);
    EXPECT_EQ(model->refreshStatusGeneration(), 2u);

    // Held calls are addressed by the order they were made in: 0 is the older refresh, 1 the
    // newer. Settling one does not renumber the other, which is why both lambdas work in either
    // order.
    const auto settleOlder = [&] {
        if (GetParam().olderFails)
            git.fail(u"status"_s, 0, gitFailure(u"older failed"_s));
        else
            git.finish(u"status"_s, 0, StatusResult{{untrackedAt(u"older.txt"_s)}});
    };
    const auto settleNewer = [&] { git.finish(u"status"_s, 1, StatusResult{{untrackedAt(u"newer.txt"_s)}}); };
    if (GetParam().olderAnswersFirst) {
        settleOlder();
        // Running one refresh to its end before settling the other fixes the order in which the
        // model handles the answers.
        QCoro::waitFor(std::move(older));
        settleNewer();
        QCoro::waitFor(std::move(newer));
    } else {
        settleNewer();
        QCoro::waitFor(std::move(newer));
        settleOlder();
        QCoro::waitFor(std::move(older));
    }

    EXPECT_EQ(paths(model->unstagedFiles()), QStringList{u"newer.txt"_s});
    // A write by the older refresh would make this 2, even if the newer one corrected the list
    // afterwards.
    EXPECT_EQ(unstagedWrites.count(), 1);
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error), QStringList());
    // Both starts are logged, but just one completion, with the newer answer's counts.
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::info),
              (QStringList{u"op=status.refresh"_s, u"op=status.refresh"_s, u"op=status.refreshed staged=0 unstaged=1"_s}));
}

// The case name becomes part of the test name, so it has to be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Orders, ChangesPaneStaleRefresh,
                         testing::Values(StaleCase{"OlderFirst", true, false}, StaleCase{"NewerFirst", false, false},
                                         StaleCase{"OlderFailsFirst", true, true},
                                         StaleCase{"OlderFailsLast", false, true}),
                         [](const testing::TestParamInfo<StaleCase> &info) { return info.param.name; });

TEST_F(ChangesPaneTest, AFailedRefreshLeavesEverythingAsItWas)
{
    // Gives the first refresh values that differ from a fresh model's: state rebasing and counts
    // of 4 and 2. Otherwise "left as it was" could not be told from "reset to the default".
    git.openRepoState = RepositoryState::rebasing;
    git.fileDiffs.insert(u"a"_s, FileDiff{});
    git.fileDiffs[u"a"_s].additions = 4;
    git.fileDiffs[u"a"_s].deletions = 2;
    const auto model = makeModel();
    refreshWith(*model, {trackedAt(u"a"_s, TrackedStatus::modified, TrackedStatus::modified)});
    model->setSelectedFiles({model->unstagedFiles().first()});
    // Copies taken before the failure, since the accessors are read again afterwards for
    // comparison.
    const QList<FileChange> unstaged = model->unstagedFiles();
    const QList<FileChange> staged = model->stagedFiles();
    const QSet<FileChange> selection = model->selectedFiles();
    ASSERT_EQ(model->stagedAdditions(), 4);
    ASSERT_EQ(model->repoState(), RepositoryState::rebasing);

    // A trap: if the failed refresh still went on to ask for the repository's state, the model
    // would turn to clean and the rebasing check below would fail.
    git.openRepoState = RepositoryState::clean;
    git.hold(u"status"_s);
    log.clear();
    auto refresh = model->refreshStatus();
    git.fail(u"status"_s, 0, gitFailure(u"fatal: index file corrupt"_s));
    QCoro::waitFor(std::move(refresh));

    EXPECT_EQ(model->unstagedFiles(), unstaged);
    EXPECT_EQ(model->stagedFiles(), staged);
    EXPECT_EQ(model->selectedFiles(), selection);
    EXPECT_EQ(model->stagedAdditions(), 4);
    EXPECT_EQ(model->stagedDeletions(), 2);
    EXPECT_EQ(model->repoState(), RepositoryState::rebasing);
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error),
              QStringList{u"op=status.refresh reason=git status failed: fatal: index file corrupt"_s});
}

// The counts come from the fake's staged diff as a whole, not from the status entries: only "a" is
// in the status, yet "b" is added in too, giving 3 + 5,000,000,000 additions and 1 + 7 = 8
// deletions.
TEST_F(ChangesPaneTest, StagedCountsSumTheStagedDiffAndFallToZero)
{
    FileDiff first;
    first.additions = 3;
    first.deletions = 1;
    FileDiff second;
    // Larger than a 32-bit integer can hold, so a narrower type anywhere on the way to the model
    // would spoil the sum.
    second.additions = 5'000'000'000;
    second.deletions = 7;
    git.fileDiffs = {{u"a"_s, first}, {u"b"_s, second}};
    const auto model = makeModel();
    refreshWith(*model, {trackedAt(u"a"_s, TrackedStatus::modified, TrackedStatus::unmodified)});
    EXPECT_EQ(model->stagedAdditions(), 5'000'000'003);
    EXPECT_EQ(model->stagedDeletions(), 8);

    // A failing diff gives zeros, silently.
    git.shouldThrowOnDiff = true;
    log.clear();
    QCoro::waitFor(model->refreshStatus());
    EXPECT_EQ(model->stagedAdditions(), 0);
    EXPECT_EQ(model->stagedDeletions(), 0);
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error), QStringList());

    // Nothing staged asks git nothing.
    git.shouldThrowOnDiff = false;
    // Brings the counts back above zero, so that the zeros checked at the end come from the last
    // refresh and are not left over from the failing diff.
    refreshWith(*model, {trackedAt(u"a"_s, TrackedStatus::modified, TrackedStatus::unmodified)});
    ASSERT_EQ(model->stagedAdditions(), 3 + 5'000'000'000);
    // If the model asked for the diff despite having nothing staged, the call would be held and
    // the refresh could not end.
    git.hold(u"stagedLineStat"_s);
    refreshWith(*model, {untrackedAt(u"u"_s)});
    EXPECT_EQ(git.heldCount(u"stagedLineStat"_s), 0);
    EXPECT_EQ(model->stagedAdditions(), 0);
    EXPECT_EQ(model->stagedDeletions(), 0);
}

// The state is taken from a separate open call made during the refresh. When that call fails, the
// last known state stays and one error line is logged.
TEST_F(ChangesPaneTest, RepositoryStateFollowsOpenAndAFailureIsLogged)
{
    git.openRepoState = RepositoryState::cherryPicking;
    const auto model = makeModel();
    refreshWith(*model, {});
    EXPECT_EQ(model->repoState(), RepositoryState::cherryPicking);

    git.hold(u"open"_s);
    log.clear();
    auto refresh = model->refreshStatus();
    // The open call is not made right away when the refresh starts, so events are served until it
    // is there; before that, there is no call 0 to inspect or fail.
    serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; });
    EXPECT_EQ(git.heldCall(u"open"_s, 0).arguments, QStringList{u"/work/repo"_s});
    git.fail(u"open"_s, 0, GitServiceError::invalidGitPath(u"/work/repo"_s));
    QCoro::waitFor(std::move(refresh));
    EXPECT_EQ(model->repoState(), RepositoryState::cherryPicking);
    ASSERT_EQ(log.lines(u"staging"_s, Log::Level::error).size(), 1);
    EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::error)[0].startsWith(u"op=repoState.refresh reason="_s));
}

// Here the older refresh is already past its status and waits for the open call when the newer one
// starts. Its late answer, reverting, must not reach the model.
TEST_F(ChangesPaneTest, AFollowUpOfAnOlderRefreshIsDroppedOnceANewerOneStarted)
{
    const auto model = makeModel();
    git.hold(u"open"_s);
    git.openRepoState = RepositoryState::merging;
    auto older = model->refreshStatus();
    serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; });
    // Applies to later open calls. The one already held stays pending until it is finished below,
    // while the newer refresh's open call gets the fake's own answer, merging.
    git.stopHolding(u"open"_s);
    // Keeps the newer refresh from completing, so the next state check cannot be satisfied by its
    // result.
    git.hold(u"status"_s);
    auto newer = model->refreshStatus();
    git.finish(u"open"_s, 0, RepoEntry{u"/work/repo"_s, {}, false, {}, {}, RepositoryState::reverting});
    QCoro::waitFor(std::move(older));
    // Still the starting state: reverting was dropped and merging has not arrived yet.
    EXPECT_EQ(model->repoState(), RepositoryState::clean);

    // Call 0 is the newer refresh's status, because the older one's was answered before status
    // calls were put on hold.
    git.finish(u"status"_s, 0, StatusResult{});
    QCoro::waitFor(std::move(newer));
    EXPECT_EQ(model->repoState(), RepositoryState::merging);
}

TEST_F(ChangesPaneTest, AnUnchangedStatusWritesNoList)
{
    const QList<FileChange> status = {trackedAt(u"a"_s, TrackedStatus::modified, TrackedStatus::modified)};
    const auto model = makeModel();
    refreshWith(*model, status);
    // The spies are attached after the first refresh, so its writes are not counted.
    QSignalSpy staged(model.get(), &ChangesPaneViewModel::stagedFilesChanged);
    QSignalSpy unstaged(model.get(), &ChangesPaneViewModel::unstagedFilesChanged);
    QSignalSpy filtered(model.get(), &ChangesPaneViewModel::filteredUnstagedFilesChanged);
    refreshWith(*model, status);
    EXPECT_EQ(staged.count(), 0);
    EXPECT_EQ(unstaged.count(), 0);
    EXPECT_EQ(filtered.count(), 0);

    // A change of one field is a change.
    FileChange typeChanged = status[0];
    // The index letter stays modified and just the worktree letter changes. The staged entry is
    // therefore equal to the old one and is not announced, while the unstaged list is written and
    // refiltered once.
    typeChanged.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::typeChanged);
    refreshWith(*model, {typeChanged});
    EXPECT_EQ(staged.count(), 0);
    EXPECT_EQ(unstaged.count(), 1);
    EXPECT_EQ(filtered.count(), 1);
}

// Selected entries are matched to the new lists by id, and a match is replaced by the fresh entry.
// Of three selected entries one survives: "p" keeps its id, "staged:n" is gone, and "q" now exists
// as "staged:q", which the old id does not match.
TEST_F(ChangesPaneTest, TheSelectionFollowsIdsAcrossRefreshes)
{
    const auto model = makeModel();
    refreshWith(*model, {trackedAt(u"p"_s, TrackedStatus::unmodified, TrackedStatus::modified),
                         trackedAt(u"n"_s, TrackedStatus::added, TrackedStatus::unmodified),
                         trackedAt(u"q"_s, TrackedStatus::unmodified, TrackedStatus::modified)});
    model->setSelectedFiles({model->unstagedFiles()[0], model->stagedFiles()[0], model->unstagedFiles()[1]});
    QSignalSpy changes(model.get(), &ChangesPaneViewModel::selectedFilesChanged);

    // p now deleted in the worktree, n committed, q staged (its id changes).
    refreshWith(*model, {trackedAt(u"p"_s, TrackedStatus::unmodified, TrackedStatus::deleted),
                         trackedAt(u"q"_s, TrackedStatus::modified, TrackedStatus::unmodified)});
    // The set holds whole entries, so the survivor must show the new letter, deleted, and not the
    // modified one it was selected with.
    EXPECT_EQ(model->selectedFiles(), (QSet<FileChange>{side(u"p"_s, u"p"_s, TrackedStatus::deleted)}));
    ASSERT_EQ(changes.count(), 1);
    // The signal carries the old selection first and the new one second.
    EXPECT_EQ(changes[0][1].value<QSet<FileChange>>(), model->selectedFiles());
    EXPECT_EQ(changes[0][0].value<QSet<FileChange>>().size(), 3);

    // The selected entry comes back equal, so the selection is not announced again although "q"
    // has left the status.
    refreshWith(*model, {trackedAt(u"p"_s, TrackedStatus::unmodified, TrackedStatus::deleted)});
    EXPECT_EQ(changes.count(), 1);
}

// Staged ids are formed as "staged:" plus the path, so staged "x" and an untracked file really
// named "staged:x" share one id. The staged entry is selected, but after the refresh the id
// resolves to the unstaged one.
TEST_F(ChangesPaneTest, AClashOfIdsKeepsTheUnstagedEntryInTheSelection)
{
    const auto model = makeModel();
    const QList<FileChange> status = {trackedAt(u"x"_s, TrackedStatus::added, TrackedStatus::unmodified),
                                      untrackedAt(u"staged:x"_s)};
    refreshWith(*model, status);
    model->setSelectedFiles({model->stagedFiles()[0]});
    refreshWith(*model, {untrackedAt(u"staged:x"_s), status[0]});
    EXPECT_EQ(model->selectedFiles(), QSet<FileChange>{untrackedAt(u"staged:x"_s)});
}

TEST_F(ChangesPaneTest, AConflictKeepsItsIdWhileItStaysUnmerged)
{
    // Working-tree files the merge editor could open, so both conflicts are offered.
    QTemporaryDir folder;
    for (const QString &name : {u"c.txt"_s, u"d.txt"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
    // Points the repository at the folder with the two files, and has to happen before the model
    // is created.
    repo.path = folder.path();
    const auto model = makeModel();
    EXPECT_FALSE(model->firstConflict().has_value());

    refreshWith(*model, {untrackedAt(u"zeta.txt"_s), unmergedAt(u"c.txt"_s), unmergedAt(u"d.txt"_s)});
    // Hidden by the filter, still the first conflict.
    model->setSearchActive(true);
    // Matches zeta.txt alone, so both conflicts vanish from the filtered list while
    // firstConflict() still has to find c.txt.
    model->setSearchText(u"zeta"_s);
    const std::optional<ConflictEntry> first = model->firstConflict();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path, u"c.txt"_s);
    EXPECT_EQ(first->conflictType, ConflictType::bothModified);
    EXPECT_EQ(first->baseHash, u"b1"_s);
    EXPECT_EQ(first->oursHash, u"o1"_s);
    EXPECT_EQ(first->theirsHash, u"t1"_s);
    // The status entry has hashes but no file modes, so the modes stay empty.
    EXPECT_FALSE(first->baseMode.has_value());
    EXPECT_FALSE(first->oursMode.has_value());
    EXPECT_FALSE(first->theirsMode.has_value());
    // Asking twice must give the same id, as the id is kept per path in the conflict cache.
    EXPECT_EQ(model->firstConflict()->id, first->id);

    const QUuid otherId = model->conflictID(u"d.txt"_s);
    // d.txt stops being unmerged, so its cached id is dropped; c.txt is still in conflict and
    // keeps its own.
    refreshWith(*model, {unmergedAt(u"c.txt"_s), trackedAt(u"d.txt"_s, TrackedStatus::modified, TrackedStatus::unmodified)});
    EXPECT_EQ(model->firstConflict()->id, first->id);
    EXPECT_EQ(model->conflictIDCache().keys(), QList<QString>{u"c.txt"_s});

    refreshWith(*model, {});
    EXPECT_TRUE(model->conflictIDCache().isEmpty());
    // After a refresh without conflicts the cache is empty, so a path that becomes unmerged again
    // gets a new id. d.txt is listed first this time, which makes firstConflict() comparable with
    // the id it had before.
    refreshWith(*model, {unmergedAt(u"d.txt"_s), unmergedAt(u"c.txt"_s)});
    EXPECT_NE(model->conflictID(u"c.txt"_s), first->id);
    EXPECT_NE(model->firstConflict()->id, otherId);
}

// One input list and the paths expected from the filter, in order. The search flag and the text
// are separate because text can remain set while the search is off.
struct FilterCase
{
    const char *name;
    bool searching;
    QString text;
    QList<FileChange> files;
    QStringList shown;
};

class ChangesPaneFilter : public ChangesPaneTest, public testing::WithParamInterface<FilterCase>
{
};

// Sets the lists directly, without a refresh, so an entry can carry any display status a case
// needs.
TEST_P(ChangesPaneFilter, KeepsMatchingPathsAndPutsRenamesLast)
{
    const auto model = makeModel();
    model->setSearchActive(GetParam().searching);
    model->setSearchText(GetParam().text);
    model->setUnstagedFiles(GetParam().files);
    EXPECT_EQ(paths(model->filteredUnstagedFiles()), GetParam().shown);

    // The staged list goes through the same filter.
    model->setStagedFiles(GetParam().files);
    EXPECT_EQ(paths(model->filteredStagedFiles()), GetParam().shown);
}

FileChange shownAs(const QString &path, TrackedStatus letter)
{
    return side(path, path, letter);
}

// A combination for checking that being unmerged outweighs the display letter: such an entry keeps
// its place instead of moving to the end with the renames.
FileChange unmergedShownAsRename(const QString &path)
{
    FileChange file = unmergedAt(path);
    file.displayStatus = TrackedStatus::renamed;
    return file;
}

// Renamed, copied and type-changed entries go last; both groups keep their incoming order. In
// "Order", a (renamed), b (modified), c (type changed), d (added) become b, d, a, c. Without a
// display status the index letter decides. The search looks for the text anywhere in the path,
// ignoring case but not accents or blanks: " a" finds "my a.txt" but not "notes/a b.txt", where a
// slash precedes the a. In "SearchKeepsRenamesLast", b and b2 drop out first, then a1 and a3 move
// behind a2 and A4.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesPaneFilter,
    testing::Values(
        FilterCase{"Order",
                   false,
                   {},
                   {shownAs(u"a"_s, TrackedStatus::renamed), shownAs(u"b"_s, TrackedStatus::modified),
                    shownAs(u"c"_s, TrackedStatus::typeChanged), shownAs(u"d"_s, TrackedStatus::added)},
                   {u"b"_s, u"d"_s, u"a"_s, u"c"_s}},
        FilterCase{"CopiesLastDeletionsStay",
                   false,
                   {},
                   {shownAs(u"c"_s, TrackedStatus::copied), shownAs(u"x"_s, TrackedStatus::deleted),
                    untrackedAt(u"u"_s)},
                   {u"x"_s, u"u"_s, u"c"_s}},
        FilterCase{"IndexLetterWithoutDisplayStatus",
                   false,
                   {},
                   {trackedAt(u"r"_s, TrackedStatus::renamed, TrackedStatus::modified), untrackedAt(u"u"_s)},
                   {u"u"_s, u"r"_s}},
        FilterCase{"UnmergedNeverMoves",
                   false,
                   {},
                   {unmergedShownAsRename(u"c"_s), shownAs(u"r"_s, TrackedStatus::renamed), untrackedAt(u"u"_s)},
                   {u"c"_s, u"u"_s, u"r"_s}},
        FilterCase{"CaseIgnored",
                   true,
                   u"readme"_s,
                   {untrackedAt(u"docs/README.md"_s), untrackedAt(u"src/main.c"_s)},
                   {u"docs/README.md"_s}},
        FilterCase{"NotTrimmed",
                   true,
                   u" a"_s,
                   {untrackedAt(u"a.txt"_s), untrackedAt(u"notes/a b.txt"_s), untrackedAt(u"my a.txt"_s)},
                   {u"my a.txt"_s}},
        FilterCase{"AccentsCount", true, u"cafe"_s, {untrackedAt(u"caf\u00e9.txt"_s), untrackedAt(u"Cafe.md"_s)},
                   {u"Cafe.md"_s}},
        FilterCase{"AlreadyInOrder",
                   false,
                   {},
                   {shownAs(u"m"_s, TrackedStatus::modified), untrackedAt(u"u"_s), shownAs(u"r"_s, TrackedStatus::renamed),
                    shownAs(u"c"_s, TrackedStatus::copied)},
                   {u"m"_s, u"u"_s, u"r"_s, u"c"_s}},
        FilterCase{"SearchKeepsRenamesLast",
                   true,
                   u"a"_s,
                   {shownAs(u"a1"_s, TrackedStatus::renamed), shownAs(u"a2"_s, TrackedStatus::modified),
                    untrackedAt(u"b"_s), shownAs(u"a3"_s, TrackedStatus::copied), shownAs(u"b2"_s, TrackedStatus::renamed),
                    shownAs(u"A4"_s, TrackedStatus::added)},
                   {u"a2"_s, u"A4"_s, u"a1"_s, u"a3"_s}},
        FilterCase{"EmptyTextShowsAll", true, {}, {untrackedAt(u"b"_s), untrackedAt(u"a"_s)}, {u"b"_s, u"a"_s}},
        FilterCase{"InactiveSearchShowsAll", false, u"zzz"_s, {untrackedAt(u"b"_s)}, {u"b"_s}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

// The setters refilter even when the value is unchanged: five calls give five signals, including
// the repeated list and the staged one. The check for equal lists thus belongs to the refresh, not
// to the setters. Display mode and amend do not touch the filter.
TEST_F(ChangesPaneTest, EveryWriteOfAListOrTheSearchRefilters)
{
    const auto model = makeModel();
    QSignalSpy filtered(model.get(), &ChangesPaneViewModel::filteredUnstagedFilesChanged);
    model->setUnstagedFiles({untrackedAt(u"a"_s)});
    model->setUnstagedFiles({untrackedAt(u"a"_s)});
    model->setStagedFiles({});
    model->setSearchActive(false);
    model->setSearchText({});
    EXPECT_EQ(filtered.count(), 5);
    model->setDisplayMode(ChangesDisplayMode::tree);
    model->setAmend(true);
    EXPECT_EQ(filtered.count(), 5);
}

TEST_F(ChangesPaneTest, TreesAreTheFilteredListsAsFolders)
{
    const auto model = makeModel();
    model->setUnstagedFiles({untrackedAt(u"src/b.c"_s), untrackedAt(u"README"_s), untrackedAt(u"src/a/x.c"_s)});
    model->setStagedFiles({side(u"staged:src/b.c"_s, u"src/b.c"_s, TrackedStatus::modified)});
    // src/b.c and src/a/x.c share one "src" node, which together with README makes two roots.
    ASSERT_EQ(model->unstagedTree().size(), 2);
    EXPECT_EQ(model->unstagedTree()[0].id, u"src"_s);
    EXPECT_EQ(model->unstagedTree()[1].id, u"README"_s);
    // One node id in both trees for one path.
    EXPECT_EQ(model->stagedTree()[0].children[0].id, u"src/b.c"_s);
    // The node id is the plain path, but the file inside the node keeps its staged id.
    EXPECT_EQ(model->stagedTree()[0].children[0].file->id, u"staged:src/b.c"_s);

    QList<FileTreeNode> seenInSlot;
    // Reads the tree while the signal is being delivered, so the test fails if the trees are
    // updated after the announcement.
    QObject::connect(model.get(), &ChangesPaneViewModel::filteredUnstagedFilesChanged, model.get(),
                     [&] { seenInSlot = model->unstagedTree(); });
    model->setSearchActive(true);
    model->setSearchText(u"readme"_s);
    ASSERT_EQ(seenInSlot.size(), 1);
    EXPECT_EQ(seenInSlot[0].id, u"README"_s);
    EXPECT_TRUE(model->stagedTree().isEmpty());
}

// The file paths of a tree, depth first.
QStringList treePaths(const QList<FileTreeNode> &nodes)
{
    QStringList out;
    for (const FileTreeNode &node : nodes) {
        // A folder node has no file and contributes just its children's paths.
        if (node.file)
            out.append(node.file->path);
        out.append(treePaths(node.children));
    }
    return out;
}

TEST_F(ChangesPaneTest, EachTreeFollowsItsOwnListAndTheSearch)
{
    const auto model = makeModel();
    // One file in both lists: each side changes while the other stays.
    refreshWith(*model, {trackedAt(u"src/a.c"_s, TrackedStatus::modified, TrackedStatus::modified)});
    ASSERT_EQ(treePaths(model->unstagedTree()), QStringList{u"src/a.c"_s});
    ASSERT_EQ(treePaths(model->stagedTree()), QStringList{u"src/a.c"_s});

    // Only the staged list differs.
    refreshWith(*model, {trackedAt(u"src/a.c"_s, TrackedStatus::modified, TrackedStatus::modified),
                         trackedAt(u"b.txt"_s, TrackedStatus::added, TrackedStatus::unmodified)});
    // Compares list and tree after the same refresh, since a tree left over from the previous list
    // would lack b.txt.
    EXPECT_EQ(paths(model->filteredStagedFiles()), (QStringList{u"src/a.c"_s, u"b.txt"_s}));
    EXPECT_EQ(treePaths(model->stagedTree()), (QStringList{u"src/a.c"_s, u"b.txt"_s}));
    EXPECT_EQ(treePaths(model->unstagedTree()), QStringList{u"src/a.c"_s});

    // Only the unstaged list differs.
    refreshWith(*model, {trackedAt(u"src/a.c"_s, TrackedStatus::modified, TrackedStatus::modified),
                         trackedAt(u"b.txt"_s, TrackedStatus::added, TrackedStatus::unmodified),
                         untrackedAt(u"src/new.c"_s)});
    EXPECT_EQ(treePaths(model->unstagedTree()), (QStringList{u"src/a.c"_s, u"src/new.c"_s}));
    EXPECT_EQ(treePaths(model->stagedTree()), (QStringList{u"src/a.c"_s, u"b.txt"_s}));

    // The search narrows both, and turning it off while its text stays shows everything again.
    model->setSearchActive(true);
    // Part of "b.txt" in another case; it matches no unstaged path, so that tree becomes empty.
    model->setSearchText(u"B.T"_s);
    EXPECT_TRUE(model->unstagedTree().isEmpty());
    EXPECT_EQ(treePaths(model->stagedTree()), QStringList{u"b.txt"_s});
    // Unlike toggleSearch(), this setter leaves the text in place, and the inactive search must
    // then ignore it.
    model->setSearchActive(false);
    EXPECT_EQ(treePaths(model->unstagedTree()), (QStringList{u"src/a.c"_s, u"src/new.c"_s}));
    EXPECT_EQ(treePaths(model->stagedTree()), (QStringList{u"src/a.c"_s, u"b.txt"_s}));
    EXPECT_EQ(paths(model->filteredStagedFiles()), (QStringList{u"src/a.c"_s, u"b.txt"_s}));

    // A slot of either list's announcement already sees both new trees.
    QStringList stagedSeen;
    QObject::connect(model.get(), &ChangesPaneViewModel::filteredUnstagedFilesChanged, model.get(),
                     [&] { stagedSeen = treePaths(model->stagedTree()); });
    // Writing the staged list also emits the unstaged list's signal, and the slot connected to
    // that one must already see the new staged tree.
    model->setStagedFiles({side(u"staged:c"_s, u"c"_s, TrackedStatus::added)});
    EXPECT_EQ(stagedSeen, QStringList{u"c"_s});
    EXPECT_EQ(treePaths(model->stagedTree()), QStringList{u"c"_s});
}

// Both toggles are logged and sent as usage signals, with the state after the switch. Turning the
// search off also clears the text, so the full list returns.
TEST_F(ChangesPaneTest, ToggleSearchLogsSignalsAndClearsTheTextWhenOff)
{
    const auto model = makeModel();
    model->setUnstagedFiles({untrackedAt(u"a"_s), untrackedAt(u"b"_s)});
    model->toggleSearch();
    EXPECT_TRUE(model->isSearchActive());
    model->setSearchText(u"a"_s);
    EXPECT_EQ(paths(model->filteredUnstagedFiles()), QStringList{u"a"_s});

    model->toggleSearch();
    EXPECT_FALSE(model->isSearchActive());
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_EQ(paths(model->filteredUnstagedFiles()), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(log.lines(u"ui"_s), (QStringList{u"op=search.toggle active=true"_s, u"op=search.toggle active=false"_s}));
    EXPECT_EQ(usageSignalTexts(*usage),
              (QStringList{u"search.toggle {active=true}"_s, u"search.toggle {active=false}"_s}));
}

// The four rows below cover all combinations of the two flags. Amending without a push has its own
// wording, "Amend Previous Commit", and is not a shortened "Amend and Push".
struct TitleCase
{
    bool amend;
    bool push;
    QString title;
};

class ChangesPaneCommitTitle : public ChangesPaneTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(ChangesPaneCommitTitle, NamesWhatTheButtonDoes)
{
    const auto model = makeModel();
    model->setAmend(GetParam().amend);
    model->setCommitAndPush(GetParam().push);
    EXPECT_EQ(model->commitButtonTitle(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangesPaneCommitTitle,
                         testing::Values(TitleCase{false, false, u"Commit"_s},
                                         TitleCase{false, true, u"Commit and Push"_s},
                                         TitleCase{true, true, u"Amend and Push"_s},
                                         TitleCase{true, false, u"Amend Previous Commit"_s}));

TEST_F(ChangesPaneTest, ASubjectOfBlanksAndLineBreaksIsEmpty)
{
    const auto model = makeModel();
    EXPECT_TRUE(model->isSubjectEmpty());
    // Blanks, a line break and a tab alone count as empty; one other character, even between
    // blanks, does not.
    model->setCommitSubject(u"  \n\t "_s);
    EXPECT_TRUE(model->isSubjectEmpty());
    model->setCommitSubject(u" x "_s);
    EXPECT_FALSE(model->isSubjectEmpty());
}

// Needs no fixture, as the functions under test are static and work on the list passed in.
TEST(ChangesPanePaths, MatchExactSpellingsOnly)
{
    // The same visible word in two spellings: one code point for the accented letter here, a plain
    // e followed by a combining accent in the next entry. They must count as different paths, as
    // must the capitalised one.
    const FileChange precomposed = untrackedAt(u"caf\u00e9"_s);
    const FileChange decomposed = untrackedAt(u"cafe\u0301"_s);
    const FileChange other = untrackedAt(u"Caf\u00e9"_s);
    const QList<FileChange> files = {decomposed, other, precomposed, precomposed};

    // The precomposed path stands at 2 and 3, and the first position is returned. "cafe" is merely
    // the beginning of the decomposed path, so it finds nothing.
    EXPECT_EQ(ChangesPaneViewModel::firstIndexWithPath(files, u"caf\u00e9"_s), 2);
    EXPECT_EQ(ChangesPaneViewModel::firstIndexWithPath(files, u"cafe\u0301"_s), 0);
    EXPECT_EQ(ChangesPaneViewModel::firstIndexWithPath(files, u"cafe"_s), std::nullopt);
    // Removes both duplicates, not just the first match, and leaves the remaining entries in their
    // order.
    EXPECT_EQ(ChangesPaneViewModel::removeAllWithPath(files, u"caf\u00e9"_s),
              (QList<FileChange>{decomposed, other}));
    EXPECT_EQ(ChangesPaneViewModel::removeAllWithPath(files, u"cafe\u0301"_s),
              (QList<FileChange>{other, precomposed, precomposed}));
}

} // namespace
