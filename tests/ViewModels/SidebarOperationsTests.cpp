/*
 * Drives a sidebar view model against a fake git service and checks what each operation tells the
 * user, the log and usage analytics, and whether it reloads. A shared fixture loads a small
 * repository first, so every test starts from known branches and remotes. Many tests hold a git
 * call by name, start the operation's coroutine, settle the scheduler, answer or fail the held
 * call, and only then wait for the task. That order makes the states before, between and after
 * git's answers visible. Parameterized tables cover the regular outcomes, while single tests cover
 * repeated presses, changed state and calls that overlap.
 */
#include "ViewModels/SidebarViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/UsageAnalytics.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ToastManager.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QCoro/QCoroTask>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Forty digits, the length of a full SHA-1 name. The builders below put it into their entries, and
// the expected git arguments of the deletes name it again, so both sides must use this constant.
// It has to stay above the tables, because globals in one source file are initialized in the order
// they are defined.
const QString hashA = u"1111111111111111111111111111111111111111"_s;

// Builds a local branch. With a remote given, the upstream is that remote plus the branch's own
// name: local("b", false, "up") tracks "up/b" on "up". Without one, the upstream stays as the
// entry's default, which is how the operations below pass a branch whose upstream the model has to
// look up itself.
BranchEntry local(const QString &name, bool current = false, const QString &upstreamRemote = {})
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = u"refs/heads/"_s + name;
    entry.hash = hashA;
    entry.isCurrent = current;
    if (!upstreamRemote.isEmpty())
        entry.upstream = UpstreamInfo{upstreamRemote + u'/' + name, upstreamRemote, 0, 0, false, std::nullopt};
    return entry;
}

// Takes the display name apart from the full ref, because the two need not agree. The cases pass
// "feature/x", "up/dev" or even "shown" as the name, while the expected git arguments follow the
// ref.
BranchEntry remoteBranch(const QString &fullRefName, const QString &name)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = fullRefName;
    entry.hash = hashA;
    entry.isRemote = true;
    return entry;
}

// The hash can be given so that a test can list two tags of one name that are still different
// entries.
TagEntry tag(const QString &name, const QString &hash = hashA) { return TagEntry{name, hash, std::nullopt}; }

// Index and hash are set apart, because a stash keeps its hash while its index shifts. The same
// hash at another index stands for a stash that has moved.
StashEntry stash(qint64 index, const QString &hash, const QString &message)
{
    StashEntry entry;
    entry.index = index;
    entry.hash = hash;
    entry.message = message;
    return entry;
}

// Builds count files named f0, f1 and so on, each with a fresh random id. Two lists of equal
// length therefore hold different ids, and the expected texts use only the length: conflicts(3)
// leads to "3 file(s)" and conflictCount=3.
QList<ConflictEntry> conflicts(int count)
{
    QList<ConflictEntry> files;
    for (int i = 0; i < count; ++i)
    {
        ConflictEntry file;
        file.id = QUuid::createUuid();
        file.path = u"f"_s + QString::number(i);
        files.append(file);
    }
    return files;
}

FileChange change(const QString &path, const FileStatusKind &status)
{
    FileChange file;
    file.path = path;
    file.status = status;
    return file;
}

// git's text as a failed command carries it, with a token in a remote URL.
const GitServiceError tokenFailure = GitServiceError::commandFailed(
    u"git push"_s, u"fatal: unable to access 'https://alice:tok@h/r.git/': The requested URL returned error: 403"_s);

QString kindName(ToastType type)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a toast type is added.
    switch (type) {
    case ToastType::notice:
        return u"notice"_s;
    case ToastType::warning:
        return u"warning"_s;
    case ToastType::error:
        return u"error"_s;
    }
    // Reached only for a value outside the three cases; the toast text then starts with a bare ":
    // ".
    return {};
}

// "kind: message" of every toast, oldest first.
QStringList toastTexts(const ToastManager &toasts)
{
    // A message that was merged into an earlier toast adds no entry here. Tests that care about
    // repeats read repeatCount as well.
    QStringList out;
    for (const ToastItem &toast : toasts.toasts())
        out.append(kindName(toast.type) + u": "_s + toast.message);
    return out;
}

// Each test gets a new instance, so toasts, log, usage signals and the completion count start
// afresh. Members are built in the order they are declared, and the model takes git and scheduler,
// so those two must stay above it.
class SidebarOperationsTest : public testing::Test
{
protected:
    SidebarOperationsTest() : git(std::make_shared<FakeGitService>()), model(git, scheduler)
    {
        // The recording client is registered before the first load and before any operation, so
        // the signals they send end up in usage. The member already exists here, because its
        // initializer runs before the constructor body.
        initializeUsageAnalytics(u"tests"_s, usage);
        repo.path = u"/r"_s;
        // The upstreams decide where pushes go: main is current and tracks origin, b tracks up,
        // and dev and topic track nothing. So a push of b goes to up, while a push of dev and a
        // tag push go to origin. The remote branch feature/x has no local counterpart, which makes
        // its checkout create one.
        git->branchEntries = {local(u"main"_s, true, u"origin"_s), local(u"b"_s, false, u"up"_s),
                              local(u"dev"_s), local(u"topic"_s),
                              remoteBranch(u"refs/remotes/origin/main"_s, u"origin/main"_s),
                              remoteBranch(u"refs/remotes/origin/feature/x"_s, u"origin/feature/x"_s)};
        // Both remotes must be listed, since refs such as refs/remotes/origin/feature/login are
        // split into remote and branch against this list.
        git->remoteEntries = {RemoteEntry{u"origin"_s, u"u"_s, u"u"_s}, RemoteEntry{u"up"_s, u"u"_s, u"u"_s}};
        // Counts emissions instead of setting a flag, so a test can tell one completion from two.
        // The lambda uses this, and the connection ends with the model, which is a member of the
        // same object.
        QObject::connect(&model, &SidebarViewModel::checkoutCompleted, [this] { ++completions; });
        // Gives the model its repository; without this call the operations answer "No repository
        // loaded". It also brings the load generation to 1, so a later expectation of 1 means
        // nothing was reloaded and 2 means one reload.
        model.loadBranches(repo);
        ManualScheduler::settle();
        // Drops what the setup logged, so the lines compared in a test belong to its own
        // operation.
        log.clear();
    }
    ~SidebarOperationsTest() override
    {
        // An assertion that returns early can leave git calls held. They are failed and settled in
        // the destructor body, while the model, toasts and log that the waiting coroutines use
        // still exist; the members are destroyed only after it.
        git->failPending();
        ManualScheduler::settle();
        resetUsageAnalyticsForTesting();
    }

    // The outcome lines of a category: info and error, never the debug start lines.
    QStringList outcomeLines(const QString &area) const
    {
        // Joins two lists, so the info lines come before the error lines whatever order they were
        // logged in. An expectation that mixes both levels must follow that order.
        return log.lines(area, Log::Level::info) + log.lines(area, Log::Level::error);
    }

    // Waits for the task to end and then settles once more, so that work the operation started
    // without waiting for it, such as a reload, gets its turn. A held call that the task depends
    // on must be answered first, or the wait would not return.
    void run(QCoro::Task<> task)
    {
        QCoro::waitFor(std::move(task));
        ManualScheduler::settle();
    }

    // Shared with the model, so what a test sets or holds here is what the model's next git call
    // meets.
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    SidebarViewModel model;
    RepoEntry repo;
    // Number of checkoutCompleted signals since construction. Operations other than checkouts
    // raise it too, for example a merge or a stash apply.
    int completions = 0;
};

// --- One table over the outcomes: the call held, answered, and everything it reports.

struct OutcomeCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    // Optional. Runs before the git call is held and before the generation is noted; the
    // confirmation rows use it to set the entry that is waiting to be confirmed.
    std::function<void(FakeGitService &, SidebarViewModel &)> arrange;
    std::function<QCoro::Task<>(SidebarViewModel &, ToastManager *)> act;
    // Name of the git call to hold. The operation must make it exactly once; its other git calls
    // are answered by the fake without waiting.
    QString operation;
    // The expected arguments without the repository path, which the test puts in front: {"dev"} is
    // compared as {"/r", "dev"}.
    QStringList arguments;
    // Answers the held call through its name. An empty function makes the test fail the call with
    // the row's failure instead.
    std::function<void(FakeGitService &, const QString &)> answer;
    // The one toast expected, as "kind: message". A second toast makes the row fail, even if this
    // one is present.
    QString toast;
    // The log category whose info and error lines are compared with the lines below.
    QString area;
    QStringList lines;
    QStringList signalTexts;
    // True means exactly one more branch load, false means none; two loads fail the row in either
    // case.
    bool reloads = false;
    // Whether checkoutCompleted is emitted once. It is separate from reloads, because some
    // outcomes do one without the other.
    bool completes = false;
    // Used when answer is empty; "%E" in the toast and "%L" in the lines stand for its toast and
    // log texts.
    GitServiceError failure = tokenFailure;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing test would print the row as raw bytes instead of its name.
void PrintTo(const OutcomeCase &row, std::ostream *os) { *os << row.name; }

// Answers the first held call of a git operation that returns no value.
auto finishVoid() { return [](FakeGitService &git, const QString &op) { git.finish(op, 0); }; }
// Like finishVoid for operations with a result. The value is captured by copy, because the row
// keeps the function long after the expression that made the value has ended.
template <class T>
auto finishWith(T value)
{
    return [value](FakeGitService &git, const QString &op) { git.finish(op, 0, value); };
}
// Fails the held call with the row's failure.
std::function<void(FakeGitService &, const QString &)> failWithToken() { return nullptr; }

// Joins the fixture with a table row. Each row runs on a new fixture, so no outcome leaks into the
// next row.
class SidebarOutcome : public SidebarOperationsTest, public testing::WithParamInterface<OutcomeCase>
{
};

// Runs one row in two halves. Up to the answer it checks that the right git call is waiting, with
// the right arguments, and that the user has been told nothing. After the answer it compares
// toast, log, signals, reload and completion exactly, so an extra report fails just as a missing
// one does.
TEST_P(SidebarOutcome, ReportsThroughToastLogAndSignalAndReloadsWhatItChanged)
{
    const OutcomeCase &row = GetParam();
    // Comes before the hold and the snapshot, so that nothing the preparation does counts as part
    // of the operation.
    if (row.arrange)
        row.arrange(*git, model);
    git->hold(row.operation);
    // Noted just before the operation starts. Only the difference is compared, so the rows do not
    // depend on how many loads the setup made.
    const quint64 generation = model.loadBranchesGeneration();
    QCoro::Task<> task = row.act(model, &toasts);
    ManualScheduler::settle();
    // Must stop the test when it fails, since the code below reads and answers the held call with
    // index 0.
    ASSERT_EQ(git->heldCount(row.operation), 1);
    EXPECT_EQ(git->heldCall(row.operation, 0).arguments, QStringList{repo.path} + row.arguments);
    EXPECT_TRUE(toasts.toasts().isEmpty()) << "nothing is told before git answers";

    // An empty function converts to false, so rows with failWithToken() or nullptr take the other
    // branch and fail with row.failure.
    if (row.answer)
        row.answer(*git, row.operation);
    else
        git->fail(row.operation, 0, row.failure);
    run(std::move(task));

    QString expectedToast = row.toast;
    // The error part comes from the helper rather than from the table, so a row fixes only the
    // wording around it. "error: Push failed: %E" becomes that prefix plus the toast text of the
    // row's failure. Rows without the placeholder stay as they are.
    expectedToast.replace(u"%E"_s, toastErrorText(row.failure));
    QStringList expectedLines = row.lines;
    // Log lines use another helper than toasts, hence the second placeholder: the same failure may
    // read differently in the two places.
    expectedLines.replaceInStrings(u"%L"_s, logSafeDescription(row.failure));
    EXPECT_EQ(toastTexts(toasts), QStringList{expectedToast});
    EXPECT_EQ(outcomeLines(row.area), expectedLines);
    EXPECT_EQ(usageSignalTexts(*usage), row.signalTexts);
    EXPECT_EQ(model.loadBranchesGeneration() - generation, row.reloads ? 1u : 0u);
    EXPECT_EQ(completions, row.completes ? 1 : 0);
}

// The last two flags show the pattern. Failures neither reload nor complete. A merge or rebase
// conflict completes without a reload, and "already up to date" does neither, whereas a pull does
// both for each result git returns. Creating, renaming or deleting a branch reloads without
// completing; a tag push completes without reloading. The push rows pass b without an upstream and
// still expect "up", so the remote comes from what the model loaded.
const QList<OutcomeCase> outcomeCases{
    // Checkouts
    {"checkoutSwitched", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.checkoutBranch(u"dev"_s, t); },
     u"checkoutBranch"_s, {u"dev"_s},
     [](FakeGitService &git, const QString &op) {
         // Set while answering, not in arrange. A checkout reads the current branch before it
         // starts and again afterwards; if the first read already said "dev", the model would take
         // the already-on path and never call checkoutBranch.
         git.hasCurrentBranchOverride = true;
         git.currentBranchOverride = u"dev"_s;
         git.finish(op, 0);
     },
     u"notice: Switched to branch 'dev'"_s, u"refs"_s, {u"op=branch.checkout"_s}, {u"branch.checkout"_s}, true, true},
    {"checkoutLandedElsewhere", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.checkoutBranch(u"dev"_s, t); }, u"checkoutBranch"_s,
     {u"dev"_s},
     [](FakeGitService &git, const QString &op) {
         // The second read now names another branch. The toast turns into a warning, but log line,
         // signal, reload and completion stay those of a successful checkout, because git did run.
         git.hasCurrentBranchOverride = true;
         git.currentBranchOverride = u"other"_s;
         git.finish(op, 0);
     },
     u"warning: Checkout did not land on 'dev' (HEAD is 'other'). Resolve in terminal."_s, u"refs"_s,
     {u"op=branch.checkout"_s}, {u"branch.checkout"_s}, true, true},
    {"checkoutLandedDetached", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.checkoutBranch(u"dev"_s, t); }, u"checkoutBranch"_s,
     {u"dev"_s},
     [](FakeGitService &git, const QString &op) {
         // The flag is needed beside the value, because an empty value is itself an answer here:
         // it means that HEAD is on no branch, and the warning then says 'detached'.
         git.hasCurrentBranchOverride = true;
         git.currentBranchOverride = std::nullopt;
         git.finish(op, 0);
     },
     u"warning: Checkout did not land on 'dev' (HEAD is 'detached'). Resolve in terminal."_s, u"refs"_s,
     {u"op=branch.checkout"_s}, {u"branch.checkout"_s}, true, true},
    {"checkoutFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.checkoutBranch(u"dev"_s, t); },
     u"checkoutBranch"_s, {u"dev"_s}, failWithToken(), u"error: Checkout failed: %E"_s, u"refs"_s,
     {u"op=branch.checkout reason=%L"_s}, {u"branch.checkout {result=error}"_s}, false, false},
    {"remoteCheckoutCreates", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // No local feature/x is loaded, so the model creates one. Git gets the new name and the
         // full remote ref, and the toast shows the ref without its refs/remotes/ part.
         return m.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin/feature/x"_s, u"feature/x"_s), t);
     },
     u"checkoutNewBranch"_s, {u"feature/x"_s, u"refs/remotes/origin/feature/x"_s}, finishVoid(),
     u"notice: Created and switched to 'feature/x' tracking 'origin/feature/x'"_s, u"refs"_s,
     {u"op=branch.checkout scope=remote localExists=false"_s},
     {u"branch.checkout {localExists=false, scope=remote}"_s}, true, true},
    {"remoteCheckoutSwitchesToLocal", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // A local dev exists, so it is checked out instead of creating a branch, even though it
         // does not track up. The name passed is "up/dev", yet git gets "dev": the remote part is
         // taken off.
         return m.checkoutRemoteBranch(remoteBranch(u"refs/remotes/up/dev"_s, u"up/dev"_s), t);
     },
     u"checkoutBranch"_s, {u"dev"_s}, finishVoid(), u"notice: Switched to local branch 'dev'"_s, u"refs"_s,
     {u"op=branch.checkout scope=remote localExists=true"_s}, {u"branch.checkout {localExists=true, scope=remote}"_s},
     true, true},
    {"remoteCheckoutFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // The failing row reports the scope but not localExists, in the log line as well as in
         // the signal.
         return m.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin/feature/x"_s, u"feature/x"_s), t);
     },
     u"checkoutNewBranch"_s, {u"feature/x"_s, u"refs/remotes/origin/feature/x"_s}, failWithToken(),
     u"error: Checkout failed: %E"_s, u"refs"_s, {u"op=branch.checkout scope=remote reason=%L"_s},
     {u"branch.checkout {result=error, scope=remote}"_s}, false, false},
    {"tagCheckout", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.checkoutTag(tag(u"v1"_s), t); },
     u"checkoutTag"_s, {u"v1"_s}, finishVoid(), u"notice: Checked out tag 'v1' (detached HEAD)"_s, u"refs"_s,
     {u"op=tag.checkout"_s}, {u"tag.checkout"_s}, true, true},
    {"tagCheckoutFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.checkoutTag(tag(u"v1"_s), t); },
     u"checkoutTag"_s, {u"v1"_s}, failWithToken(), u"error: Checkout failed: %E"_s, u"refs"_s,
     {u"op=tag.checkout reason=%L"_s}, {u"tag.checkout {result=error}"_s}, false, false},
    // Pushes
    {"pushTagToCurrentUpstreamRemote", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.pushTag(tag(u"v1"_s), t); }, u"pushTag"_s,
     {u"v1"_s, u"origin"_s}, finishVoid(), u"notice: Pushed tag 'v1' to origin"_s, u"refs"_s, {u"op=tag.push"_s},
     {u"tag.push"_s}, false, true},
    {"pushTagFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.pushTag(tag(u"v1"_s), t); },
     u"pushTag"_s, {u"v1"_s, u"origin"_s}, failWithToken(), u"error: Push tag failed: %E"_s, u"refs"_s,
     {u"op=tag.push reason=%L"_s}, {u"tag.push {result=error}"_s}, false, false},
    {"pushBranchToItsOwnRemote", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.pushBranch(local(u"b"_s), t); }, u"pushBranch"_s,
     {u"b"_s, u"up"_s}, finishVoid(), u"notice: Pushed 'b' to up"_s, u"refs"_s, {u"op=branch.push"_s},
     {u"branch.push"_s}, true, true},
    {"pushBranchWithoutUpstream", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.pushBranch(local(u"dev"_s), t); }, u"pushBranch"_s,
     {u"dev"_s, u"origin"_s}, finishVoid(), u"notice: Pushed 'dev' to origin"_s, u"refs"_s, {u"op=branch.push"_s},
     {u"branch.push"_s}, true, true},
    {"pushBranchFailedHidesTheToken", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.pushBranch(local(u"b"_s), t); }, u"pushBranch"_s,
     {u"b"_s, u"up"_s}, failWithToken(), u"error: Push failed: %E"_s, u"refs"_s,
     {u"op=branch.push reason=%L"_s}, {u"branch.push {result=error}"_s}, false, false},
    // Fast-forward
    {"fastForwarded", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.fastForward(local(u"b"_s), t); },
     u"fastForwardMerge"_s, {u"refs/heads/b"_s}, finishWith(MergeResult::fastForward(hashA)),
     u"notice: Fast-forwarded to 'b'"_s, u"ops"_s, {u"op=branch.fastforward result=fastForward"_s},
     {u"branch.fastforward {result=fastForward}"_s}, true, true},
    {"fastForwardUpToDate", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.fastForward(local(u"b"_s), t); },
     u"fastForwardMerge"_s, {u"refs/heads/b"_s}, finishWith(MergeResult::alreadyUpToDate()),
     u"notice: Already up to date with 'b'"_s, u"ops"_s, {u"op=branch.fastforward result=alreadyUpToDate"_s},
     {u"branch.fastforward {result=alreadyUpToDate}"_s}, false, false},
    {"fastForwardDiverged", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.fastForward(local(u"b"_s), t); },
     u"fastForwardMerge"_s, {u"refs/heads/b"_s}, failWithToken(), u"error: Cannot fast-forward: %E"_s,
     u"ops"_s, {u"op=branch.fastforward reason=%L"_s}, {u"branch.fastforward {result=error}"_s}, false, false},
    // Merge
    {"mergeFastForward", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"x"_s, t); }, u"merge"_s,
     {u"x"_s}, finishWith(MergeResult::fastForward(hashA)), u"notice: Fast-forward merged 'x'"_s, u"ops"_s,
     {u"op=merge result=fastForward"_s}, {u"merge {result=fastForward}"_s}, true, true},
    {"mergeMerged", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"x"_s, t); }, u"merge"_s,
     {u"x"_s}, finishWith(MergeResult::merged(hashA)), u"notice: Merged 'x'"_s, u"ops"_s,
     {u"op=merge result=merged"_s}, {u"merge {result=merged}"_s}, true, true},
    {"mergeConflict", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"x"_s, t); }, u"merge"_s,
     {u"x"_s}, finishWith(MergeResult::conflict(conflicts(3))), u"error: Merge conflict in 3 file(s)"_s, u"ops"_s,
     {u"op=merge result=conflict conflictCount=3"_s}, {u"merge {conflictCount=3, result=conflict}"_s}, false, true},
    {"mergeUpToDate", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"x"_s, t); }, u"merge"_s,
     {u"x"_s}, finishWith(MergeResult::alreadyUpToDate()), u"notice: Already up to date"_s, u"ops"_s,
     {u"op=merge result=alreadyUpToDate"_s}, {u"merge {result=alreadyUpToDate}"_s}, false, false},
    {"mergeFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"x"_s, t); }, u"merge"_s,
     {u"x"_s}, failWithToken(), u"error: Merge failed: %E"_s, u"ops"_s,
     {u"op=merge reason=%L"_s}, {u"merge {result=error}"_s}, false, false},
    // Rebase
    {"rebased", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"main"_s, t); }, u"rebase"_s,
     {u"main"_s}, finishWith(RebaseResult::success()), u"notice: Rebased onto 'main'"_s, u"ops"_s,
     {u"op=rebase result=success"_s}, {u"rebase {result=success}"_s}, true, true},
    {"rebaseUpToDate", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"main"_s, t); },
     u"rebase"_s, {u"main"_s}, finishWith(RebaseResult::alreadyUpToDate()), u"notice: Already up to date"_s, u"ops"_s,
     {u"op=rebase result=alreadyUpToDate"_s}, {u"rebase {result=alreadyUpToDate}"_s}, false, false},
    {"rebaseConflict", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"main"_s, t); },
     u"rebase"_s, {u"main"_s}, finishWith(RebaseResult::conflict({}, 0, 0, conflicts(1))),
     u"error: Rebase conflict in 1 file(s) \u2014 resolve and continue"_s, u"ops"_s,
     {u"op=rebase result=conflict conflictCount=1"_s}, {u"rebase {conflictCount=1, result=conflict}"_s}, false, true},
    {"rebaseFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"main"_s, t); }, u"rebase"_s,
     {u"main"_s}, failWithToken(), u"error: Rebase failed: %E"_s, u"ops"_s,
     {u"op=rebase reason=%L"_s}, {u"rebase {result=error}"_s}, false, false},
    // Interactive rebase
    {"interactiveDone", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.runInteractiveRebase(RebasePlan{u"main"_s, {}}, t); },
     u"interactiveRebase"_s, {QString()}, finishWith(InteractiveRebaseResult::success()),
     u"notice: Interactive rebase completed"_s, u"ops"_s, {u"op=rebase.interactive result=success"_s},
     {u"rebase.interactive {result=success}"_s}, true, true},
    {"interactiveEditStop", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.runInteractiveRebase(RebasePlan{u"main"_s, {}}, t); },
     u"interactiveRebase"_s, {QString()}, finishWith(InteractiveRebaseResult::editStop(hashA, 2, 5)),
     u"notice: Rebase paused at step 2/5 \u2014 amend and continue"_s, u"ops"_s,
     {u"op=rebase.interactive result=editStop step=2 total=5"_s},
     {u"rebase.interactive {result=editStop, step=2, total=5}"_s}, false, true},
    {"interactiveConflict", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.runInteractiveRebase(RebasePlan{u"main"_s, {}}, t); },
     u"interactiveRebase"_s, {QString()}, finishWith(InteractiveRebaseResult::conflict(hashA, 3, 4, conflicts(1))),
     u"error: Rebase conflict at step 3/4 in 1 file(s) \u2014 resolve and continue"_s, u"ops"_s,
     {u"op=rebase.interactive result=conflict step=3 total=4 conflictCount=1"_s},
     {u"rebase.interactive {conflictCount=1, result=conflict, step=3, total=4}"_s}, false, true},
    {"interactiveFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.runInteractiveRebase(RebasePlan{u"main"_s, {}}, t); },
     u"interactiveRebase"_s, {QString()}, failWithToken(), u"error: Interactive rebase failed: %E"_s,
     u"ops"_s, {u"op=rebase.interactive reason=%L"_s}, {u"rebase {phase=interactive, result=error}"_s}, false,
     false},
    // Branches
    {"branchCreated", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.createBranch(u"x"_s, t); },
     u"createBranch"_s, {u"x"_s, QString()}, finishVoid(), u"notice: Created branch 'x'"_s, u"refs"_s,
     {u"op=branch.created"_s}, {u"branch.created"_s}, true, false},
    {"branchCreateFailed", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.createBranch(u"x"_s, t); },
     u"createBranch"_s, {u"x"_s, QString()}, failWithToken(), u"error: Create branch failed: %E"_s,
     u"refs"_s, {u"op=branch.created reason=%L"_s}, {u"branch.created {result=error}"_s}, false, false},
    {"branchRenamed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.renameBranch(local(u"a"_s), u"b2"_s, t); },
     u"renameBranch"_s, {u"a"_s, u"b2"_s}, finishVoid(), u"notice: Renamed 'a' to 'b2'"_s, u"refs"_s,
     {u"op=branch.renamed"_s}, {u"branch.renamed"_s}, true, false},
    {"branchRenameFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.renameBranch(local(u"a"_s), u"b2"_s, t); },
     u"renameBranch"_s, {u"a"_s, u"b2"_s}, failWithToken(), u"error: Rename failed: %E"_s, u"refs"_s,
     {u"op=branch.renamed reason=%L"_s}, {u"branch.renamed {result=error}"_s}, false, false},
    {"branchDeleted", nullptr, [](SidebarViewModel &m, ToastManager *t) { return m.deleteBranch(local(u"topic"_s), t); },
     u"deleteBranch"_s, {u"topic"_s, u"0"_s, hashA}, finishVoid(), u"notice: Deleted branch 'topic'"_s, u"refs"_s,
     {u"op=branch.deleted scope=local force=false"_s}, {u"branch.deleted {force=false, scope=local}"_s}, true, false},
    {"branchDeleteFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.deleteBranch(local(u"topic"_s), t); }, u"deleteBranch"_s,
     {u"topic"_s, u"0"_s, hashA}, nullptr, u"error: Delete failed: %E"_s, u"refs"_s,
     {u"op=branch.deleted scope=local reason=%L"_s}, {u"branch.deleted {result=error, scope=local}"_s}, false, false,
     GitServiceError::commandFailed(u"git branch"_s, u"error: branch 'topic' not found."_s)},
    {"forceDeleted",
     [](FakeGitService &, SidebarViewModel &m) { m.setPendingForceDeleteBranch(local(u"topic"_s)); },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmForceDeleteBranch(t); }, u"deleteBranch"_s,
     {u"topic"_s, u"1"_s, hashA}, finishVoid(), u"notice: Force deleted branch 'topic'"_s, u"refs"_s,
     {u"op=branch.deleted scope=local force=true confirmed=true"_s}, {u"branch.deleted {force=true, scope=local}"_s},
     true, false},
    {"forceDeleteFailed",
     [](FakeGitService &, SidebarViewModel &m) { m.setPendingForceDeleteBranch(local(u"topic"_s)); },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmForceDeleteBranch(t); }, u"deleteBranch"_s,
     {u"topic"_s, u"1"_s, hashA}, failWithToken(), u"error: Force delete failed: %E"_s, u"refs"_s,
     {u"op=branch.deleted scope=local force=true reason=%L"_s},
     {u"branch.deleted {force=true, result=error, scope=local}"_s}, false, false},
    {"remoteBranchDeleted",
     [](FakeGitService &, SidebarViewModel &m) {
         // The confirmation takes no branch argument, so the pending entry is set up front. This
         // ref is not among the loaded branches, so remote, branch name and hash must come from
         // the pending entry: refs/remotes/origin/feature/login gives "origin" and
         // "feature/login".
         m.setPendingRemoteDeleteBranch(remoteBranch(u"refs/remotes/origin/feature/login"_s, u"feature/login"_s));
     },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmDeleteRemoteBranch(t); }, u"deleteRemoteBranch"_s,
     {u"origin"_s, u"feature/login"_s, hashA}, finishVoid(), u"notice: Deleted remote branch 'origin/feature/login'"_s,
     u"refs"_s, {u"op=branch.deleted scope=remote confirmed=true"_s}, {u"branch.deleted {scope=remote}"_s}, true, false},
    {"remoteBranchDeleteFailed",
     [](FakeGitService &, SidebarViewModel &m) {
         // Here the remote is found and the deletion itself fails. A failure to list the remotes
         // has a test of its own further down.
         m.setPendingRemoteDeleteBranch(remoteBranch(u"refs/remotes/origin/feature/login"_s, u"feature/login"_s));
     },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmDeleteRemoteBranch(t); }, u"deleteRemoteBranch"_s,
     {u"origin"_s, u"feature/login"_s, hashA}, failWithToken(), u"error: Delete remote branch failed: %E"_s,
     u"refs"_s, {u"op=branch.deleted scope=remote reason=%L"_s},
     {u"branch.deleted {result=error, scope=remote}"_s}, false, false},
    // Pull merges the remote branch itself after fetching its remote, into the branch that was
    // current when it was asked for.
    {"pullFastForward", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // Git gets the full ref as the source and main, the fixture's current branch, as the
         // target. The fetch before it is not held, so only the merge waits for the row's answer.
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), t);
     },
     u"mergeIntoBranch"_s, {u"refs/remotes/origin/feature"_s, u"main"_s}, finishWith(MergeResult::fastForward(hashA)),
     u"notice: Pulled 'origin/feature' (fast-forward)"_s, u"refs"_s, {u"op=branch.pull result=fastForward"_s},
     {u"branch.pull {result=fastForward}"_s}, true, true},
    {"pullMerged", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // A real merge drops the "(fast-forward)" ending from the toast but otherwise reports
         // like the fast-forward row.
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), t);
     },
     u"mergeIntoBranch"_s, {u"refs/remotes/origin/feature"_s, u"main"_s}, finishWith(MergeResult::merged(hashA)), u"notice: Pulled 'origin/feature'"_s,
     u"refs"_s, {u"op=branch.pull result=merged"_s}, {u"branch.pull {result=merged}"_s}, true, true},
    {"pullConflict", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // Unlike a conflict from a plain merge, this one also reloads the branches.
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), t);
     },
     u"mergeIntoBranch"_s, {u"refs/remotes/origin/feature"_s, u"main"_s}, finishWith(MergeResult::conflict(conflicts(3))),
     u"error: Pull conflict in 3 file(s)"_s, u"refs"_s, {u"op=branch.pull result=conflict conflictCount=3"_s},
     {u"branch.pull {conflictCount=3, result=conflict}"_s}, true, true},
    {"pullUpToDate", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // Nothing was merged, but the branches are reloaded and the completion is sent, in
         // contrast to the plain merge that is up to date.
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), t);
     },
     u"mergeIntoBranch"_s, {u"refs/remotes/origin/feature"_s, u"main"_s}, finishWith(MergeResult::alreadyUpToDate()), u"notice: Already up to date"_s,
     u"refs"_s, {u"op=branch.pull result=alreadyUpToDate"_s}, {u"branch.pull {result=alreadyUpToDate}"_s}, true, true},
    {"pullFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) {
         // The merge fails after the fetch has gone through, and even then no reload and no
         // completion follow.
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), t);
     },
     u"mergeIntoBranch"_s, {u"refs/remotes/origin/feature"_s, u"main"_s}, failWithToken(), u"error: Pull failed: %E"_s, u"refs"_s,
     {u"op=branch.pull reason=%L"_s}, {u"branch.pull {result=error}"_s}, false, false},
    // Tags
    {"tagDeleted", [](FakeGitService &, SidebarViewModel &m) { m.setPendingDeleteTag(tag(u"v1"_s)); },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmDeleteTag(t); }, u"deleteTag"_s, {u"v1"_s, hashA},
     finishVoid(), u"notice: Deleted tag 'v1'"_s, u"refs"_s, {u"op=tag.deleted"_s}, {u"tag.deleted"_s}, false, false},
    {"tagDeleteFailed", [](FakeGitService &, SidebarViewModel &m) { m.setPendingDeleteTag(tag(u"v1"_s)); },
     [](SidebarViewModel &m, ToastManager *t) { return m.confirmDeleteTag(t); }, u"deleteTag"_s, {u"v1"_s, hashA},
     failWithToken(), u"error: Delete tag failed: %E"_s, u"refs"_s, {u"op=tag.deleted reason=%L"_s},
     {u"tag.deleted {result=error}"_s}, false, false},
    {"tagCreateFailed", nullptr,
     [](SidebarViewModel &m, ToastManager *t) { return m.createTag(u"v2"_s, std::nullopt, std::nullopt, t); },
     u"createTag"_s, {u"v2"_s, QString(), QString()}, failWithToken(), u"error: Create tag failed: %E"_s,
     u"refs"_s, {u"op=tag.created reason=%L"_s}, {u"tag.created {result=error}"_s}, false, false},
};

// The name function makes a row readable in test output, ending in "/checkoutSwitched" for example
// instead of an index, and lets a filter pick it.
INSTANTIATE_TEST_SUITE_P(Operations, SidebarOutcome, testing::ValuesIn(outcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

// --- Without a repository

struct NoRepoCase
{
    const char *name;
    // Starts the operation on the model it is given. The table needs no expectations, because all
    // rows must end the same way.
    std::function<QCoro::Task<>(SidebarViewModel &, ToastManager *)> act;
};

class SidebarWithoutRepo : public SidebarOperationsTest, public testing::WithParamInterface<NoRepoCase>
{
protected:
    // A second model that is never given a repository. It shares the fake git service with the
    // loaded one, so a git call made by mistake would show there.
    SidebarViewModel bare{git, scheduler};
};

// Checks that a missing repository is found before anything else happens: one error toast, no
// outcome line in the three categories, no usage signal, no load and no checkout.
TEST_P(SidebarWithoutRepo, SaysSoAndNothingElse)
{
    run(GetParam().act(bare, &toasts));
    EXPECT_EQ(toastTexts(toasts), QStringList{u"error: No repository loaded"_s});
    for (const QString &area : {u"refs"_s, u"ops"_s, u"staging"_s})
        EXPECT_EQ(outcomeLines(area), QStringList()) << area.toStdString();
    EXPECT_EQ(usageSignalTexts(*usage), QStringList());
    EXPECT_EQ(bare.loadBranchesGeneration(), 0u);
    EXPECT_EQ(git->checkedOutBranches, QStringList());
}

// Covers operations that take their target as an argument. The confirmations are not listed,
// because without a repository they close quietly instead of showing the toast, which the test
// after this table checks.
const QList<NoRepoCase> noRepoCases{
    {"checkoutBranch", [](SidebarViewModel &m, ToastManager *t) { return m.checkoutBranch(u"dev"_s, t); }},
    {"checkoutRemoteBranch",
     [](SidebarViewModel &m, ToastManager *t) {
         // The ref is well formed on purpose, so the message can only come from the missing
         // repository and not from the check of the ref.
         return m.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin/main"_s, u"main"_s), t);
     }},
    {"checkoutTag", [](SidebarViewModel &m, ToastManager *t) { return m.checkoutTag(tag(u"v1"_s), t); }},
    {"pushTag", [](SidebarViewModel &m, ToastManager *t) { return m.pushTag(tag(u"v1"_s), t); }},
    {"pushBranch", [](SidebarViewModel &m, ToastManager *t) { return m.pushBranch(local(u"b"_s), t); }},
    {"fastForward", [](SidebarViewModel &m, ToastManager *t) { return m.fastForward(local(u"b"_s), t); }},
    {"merge", [](SidebarViewModel &m, ToastManager *t) { return m.merge(u"b"_s, t); }},
    {"rebase", [](SidebarViewModel &m, ToastManager *t) { return m.rebase(u"b"_s, t); }},
    {"runInteractiveRebase",
     [](SidebarViewModel &m, ToastManager *t) { return m.runInteractiveRebase(RebasePlan{u"b"_s, {}}, t); }},
    {"createBranch", [](SidebarViewModel &m, ToastManager *t) { return m.createBranch(u"b"_s, t); }},
    {"createTag",
     [](SidebarViewModel &m, ToastManager *t) { return m.createTag(u"v"_s, std::nullopt, std::nullopt, t); }},
    {"renameBranch", [](SidebarViewModel &m, ToastManager *t) { return m.renameBranch(local(u"b"_s), u"c"_s, t); }},
    {"deleteBranch", [](SidebarViewModel &m, ToastManager *t) { return m.deleteBranch(local(u"b"_s), t); }},
    {"pullBranch",
     [](SidebarViewModel &m, ToastManager *t) {
         return m.pullBranch(remoteBranch(u"refs/remotes/origin/main"_s, u"main"_s), t);
     }},
    {"applyStash", [](SidebarViewModel &m, ToastManager *t) { return m.applyStash(stash(0, hashA, u"WIP"_s), t); }},
    {"applyAndDropStash",
     [](SidebarViewModel &m, ToastManager *t) { return m.applyAndDropStash(stash(0, hashA, u"WIP"_s), t); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, SidebarWithoutRepo, testing::ValuesIn(noRepoCases),
                         [](const testing::TestParamInfo<NoRepoCase> &info) { return std::string(info.param.name); });

TEST_F(SidebarOperationsTest, WithoutRepositoryTheReadsAnswerNothingAndTheConfirmationsOnlyClose)
{
    SidebarViewModel bare(git, scheduler);
    EXPECT_TRUE(QCoro::waitFor(bare.loadRebaseTodo(u"main"_s, &toasts)).entries.isEmpty());
    EXPECT_TRUE(toasts.toasts().isEmpty()) << "the todo read is silent";

    EXPECT_EQ(QCoro::waitFor(bare.tagDetail(tag(u"v1"_s), &toasts)), std::nullopt);
    // Unlike setPendingDropStash used below, the request checks for a repository first, so it
    // leaves nothing pending.
    bare.requestDropStash(stash(0, hashA, u"WIP"_s), &toasts);
    EXPECT_EQ(bare.pendingDropStash(), std::nullopt);
    EXPECT_EQ(toastTexts(toasts), (QStringList{u"error: No repository loaded"_s}))
        << "the same message within a second is one toast";
    // Counts the repeats after the first showing: the tag detail made the toast, and the drop
    // request raised the count to 1.
    EXPECT_EQ(toasts.toasts().at(0).repeatCount, 1);

    // The setters store an entry even without a repository, which gives each confirmation
    // something to close.
    bare.setPendingForceDeleteBranch(local(u"topic"_s));
    bare.setPendingRemoteDeleteBranch(remoteBranch(u"refs/remotes/origin/x"_s, u"x"_s));
    bare.setPendingDeleteTag(tag(u"v1"_s));
    bare.setPendingDropStash(stash(0, hashA, u"WIP"_s));
    run(bare.confirmForceDeleteBranch(&toasts));
    run(bare.confirmDeleteRemoteBranch(&toasts));
    run(bare.confirmDeleteTag(&toasts));
    run(bare.confirmDropStash(&toasts));
    EXPECT_EQ(bare.pendingForceDeleteBranch(), std::nullopt);
    EXPECT_EQ(bare.pendingRemoteDeleteBranch(), std::nullopt);
    EXPECT_FALSE(bare.pendingDeleteTag().has_value());
    EXPECT_EQ(bare.pendingDropStash(), std::nullopt);
    // Still 1 after four confirmations. A fifth message of the same text would be merged into the
    // toast and show only in this count, so checking the list of toasts would not be enough.
    EXPECT_EQ(toasts.toasts().at(0).repeatCount, 1) << "no further toast";
    EXPECT_EQ(git->deletedBranches, QStringList());
    EXPECT_EQ(git->deletedTags, QStringList());
    EXPECT_EQ(git->droppedStashIndices, QList<int>());
}

// --- Checkouts and the working tree

struct DirtyCase
{
    const char *name;
    // What the fake's status read returns while the checkouts run.
    QList<FileChange> files;
    // Whether the files stop a checkout. One tracked or unmerged entry is enough, whatever else is
    // listed with it.
    bool blocks;
};

// Runs the checkout test once for each working tree state, each time on a new fixture.
class SidebarCheckoutTree : public SidebarOperationsTest, public testing::WithParamInterface<DirtyCase>
{
};

// Tries all three kinds of checkout in turn on the same model, so the rule has to hold for a local
// branch, a remote branch and a tag alike.
TEST_P(SidebarCheckoutTree, OnlyTrackedChangesBlockEveryCheckout)
{
    git->fileChanges = GetParam().files;
    run(model.checkoutBranch(u"dev"_s, &toasts));
    run(model.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin/feature/x"_s, u"feature/x"_s), &toasts));
    run(model.checkoutTag(tag(u"v1"_s), &toasts));

    const QString refusal = u"error: Cannot checkout: you have uncommitted changes. Commit or stash them first."_s;
    if (GetParam().blocks) {
        EXPECT_EQ(git->checkedOutBranches, QStringList());
        EXPECT_EQ(toastTexts(toasts), QStringList{refusal});
        // Three refusals of the same text make one toast: the first shows it and the other two
        // raise the count to 2.
        EXPECT_EQ(toasts.toasts().at(0).repeatCount, 2);
        // A refusal is written at debug level only, as a start line and a blocked line for each
        // branch checkout. The comparison is exact, so the refused tag checkout adds no debug line
        // to this category.
        EXPECT_EQ(log.lines(u"refs"_s, Log::Level::debug),
                  (QStringList{u"op=branch.checkout"_s, u"op=branch.checkout blocked=true reason=uncommittedChanges"_s,
                               u"op=branch.checkout scope=remote"_s,
                               u"op=branch.checkout scope=remote blocked=true reason=uncommittedChanges"_s}));
        EXPECT_EQ(outcomeLines(u"refs"_s), QStringList());
        EXPECT_EQ(usageSignalTexts(*usage), QStringList());
        EXPECT_EQ(completions, 0);
    } else {
        // The tag is missing from this list because it goes through checkoutTag, which is counted
        // by the completions below.
        EXPECT_EQ(git->checkedOutBranches, (QStringList{u"dev"_s, u"feature/x"_s}));
        // Only the absence of the refusal is checked, because the wording of a successful checkout
        // belongs to the outcome table.
        EXPECT_FALSE(toastTexts(toasts).contains(refusal));
        EXPECT_EQ(completions, 3);
    }
}

// Untracked and ignored files alone let the checkout pass. A tracked entry blocks whether the
// change is on its first or its second side, and "modified" puts an untracked file in front, so
// looking at the first file only would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Status, SidebarCheckoutTree,
    testing::Values(
        DirtyCase{"untrackedAndIgnored",
                  {change(u"new.txt"_s, FileStatusKind::untracked()), change(u"build/"_s, FileStatusKind::ignored())},
                  false},
        DirtyCase{"staged",
                  {change(u"a"_s, FileStatusKind::tracked(TrackedStatus::added, TrackedStatus::unmodified))},
                  true},
        DirtyCase{"modified",
                  {change(u"new.txt"_s, FileStatusKind::untracked()),
                   change(u"a"_s, FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified))},
                  true},
        DirtyCase{"unmerged", {change(u"a"_s, FileStatusKind::unmerged(ConflictType::bothModified))}, true}),
    [](const testing::TestParamInfo<DirtyCase> &info) { return std::string(info.param.name); });

// The model asks git for the current branch first and stops there when it is already the wanted
// one. That leaves out the status read, so uncommitted changes cannot block this case. The
// generation of 2 is the fixture's load plus one reload, and no completion is sent because nothing
// was switched.
TEST_F(SidebarOperationsTest, CheckingOutTheCurrentBranchOnlyReloads)
{
    const qint64 statusCalls = git->statusCallCount;
    run(model.checkoutBranch(u"main"_s, &toasts));
    EXPECT_EQ(git->statusCallCount, statusCalls) << "no status read";
    EXPECT_EQ(git->checkedOutBranches, QStringList());
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Already on branch 'main'"_s});
    EXPECT_EQ(outcomeLines(u"refs"_s), QStringList{u"op=branch.checkout result=alreadyOn verified=head"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"branch.checkout {result=alreadyOn}"_s});
    EXPECT_EQ(model.loadBranchesGeneration(), 2u);
    EXPECT_EQ(completions, 0);
}

// The shortcut for the current branch needs a positive answer. When the read fails or finds no
// branch, the checkout is really run, even though main is current in the loaded list.
TEST_F(SidebarOperationsTest, AFailingOrDetachedHeadReadNeverTakesTheAlreadyOnPath)
{
    git->hold(u"currentBranch"_s);
    QCoro::Task<> task = model.checkoutBranch(u"main"_s, &toasts);
    ManualScheduler::settle();
    git->fail(u"currentBranch"_s, 0, GitServiceError::commandFailed(u"git"_s, u"fatal"_s));
    ManualScheduler::settle();
    // Settled calls still count, so 2 means the failed first read plus the one made after the
    // checkout. The new call therefore has index 1.
    ASSERT_EQ(git->heldCount(u"currentBranch"_s), 2) << "the checkout ran and is verified";
    EXPECT_EQ(git->checkedOutBranches, QStringList{u"main"_s});
    git->finish(u"currentBranch"_s, 1, std::optional<QString>(u"main"_s));
    run(std::move(task));
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Switched to branch 'main'"_s});

    // The override is in place before the holding stops, so both reads of the next checkout answer
    // that there is no branch.
    git->hasCurrentBranchOverride = true;
    git->currentBranchOverride = std::nullopt;
    git->stopHolding(u"currentBranch"_s);
    run(model.checkoutBranch(u"main"_s, &toasts));
    EXPECT_EQ(git->checkedOutBranches, (QStringList{u"main"_s, u"main"_s}));
    // The second checkout ends with no branch found on HEAD and still sends its completion.
    EXPECT_EQ(completions, 2);
}

// The checkout itself succeeded, so a failing read afterwards must not turn it into an error. It
// is reported like a HEAD on no branch: a warning toast, and the completion is still sent.
TEST_F(SidebarOperationsTest, AVerificationThatFailsCountsAsDetached)
{
    git->hold(u"currentBranch"_s);
    QCoro::Task<> task = model.checkoutBranch(u"dev"_s, &toasts);
    ManualScheduler::settle();
    // The read before the checkout has to answer with another branch than dev; otherwise the
    // checkout would be skipped and there would be nothing to verify.
    git->finish(u"currentBranch"_s, 0, std::optional<QString>(u"main"_s));
    ManualScheduler::settle();
    ASSERT_EQ(git->heldCount(u"currentBranch"_s), 2);
    git->fail(u"currentBranch"_s, 1, GitServiceError::commandFailed(u"git"_s, u"fatal"_s));
    run(std::move(task));
    EXPECT_EQ(toastTexts(toasts),
              QStringList{u"warning: Checkout did not land on 'dev' (HEAD is 'detached'). Resolve in terminal."_s});
    EXPECT_EQ(completions, 1);
}

// Three inputs that cannot be split into remote and branch: an entry that is not remote, a ref
// that ends at the remote's name, and one whose branch part is empty. Each gets its own message
// and none reaches git, the outcome log or usage analytics.
TEST_F(SidebarOperationsTest, MalformedRemoteRefsAreRefusedWithoutALine)
{
    run(model.checkoutRemoteBranch(local(u"dev"_s), &toasts));
    run(model.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin"_s, u"origin"_s), &toasts));
    run(model.checkoutRemoteBranch(remoteBranch(u"refs/remotes/origin/"_s, u"origin/"_s), &toasts));
    EXPECT_EQ(toastTexts(toasts), (QStringList{u"error: Not a remote branch: dev"_s,
                                               u"error: Invalid remote branch ref: refs/remotes/origin"_s,
                                               u"error: Invalid remote branch ref: refs/remotes/origin/"_s}));
    EXPECT_EQ(outcomeLines(u"refs"_s), QStringList());
    EXPECT_EQ(usageSignalTexts(*usage), QStringList());
    EXPECT_EQ(git->checkedOutBranches, QStringList());
}

// The names of remote tags form a set, so pushing v1 again adds nothing and the change signal is
// not sent a second time. The load generation stays at the fixture's 1.
TEST_F(SidebarOperationsTest, APushedTagIsCountedOnTheRemoteOnce)
{
    QSignalSpy changed(&model, &SidebarViewModel::remoteTagNamesChanged);
    run(model.pushTag(tag(u"v1"_s), &toasts));
    run(model.pushTag(tag(u"v1"_s), &toasts));
    EXPECT_EQ(model.remoteTagNames(), QSet<QString>{u"v1"_s});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.loadBranchesGeneration(), 1u) << "a tag push reloads no branch";
}

TEST_F(SidebarOperationsTest, ARebaseTodoIsReturnedAsListedAndAFailureIsEmpty)
{
    RebaseTodoEntry entry;
    entry.hash = hashA;
    entry.subject = u"Fix"_s;
    git->rebaseTodoEntries = {entry};
    EXPECT_EQ(QCoro::waitFor(model.loadRebaseTodo(u"main"_s, &toasts)).entries, QList<RebaseTodoEntry>{entry});
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(usageSignalTexts(*usage), QStringList());

    git->hold(u"rebaseTodoList"_s);
    QCoro::Task<RebaseListing> quiet = model.loadRebaseTodo(u"main"_s);
    QCoro::Task<RebaseListing> told = model.loadRebaseTodo(u"main"_s, &toasts);
    // Lets both loads reach git before either is failed. They are held in the order they were
    // started: index 0 is the load without toasts, index 1 the one with them.
    ManualScheduler::settle();
    git->fail(u"rebaseTodoList"_s, 0, tokenFailure);
    git->fail(u"rebaseTodoList"_s, 1, tokenFailure);
    EXPECT_TRUE(QCoro::waitFor(std::move(quiet)).entries.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(std::move(told)).entries.isEmpty());
    EXPECT_EQ(toastTexts(toasts), QStringList{u"error: Load rebase todo failed: "_s + toastErrorText(tokenFailure)});
    // Two failures are logged although only one toast appears, so the quiet load leaves its trace
    // here.
    EXPECT_EQ(log.lines(u"ops"_s, Log::Level::error).size(), 2);
    EXPECT_EQ(usageSignalTexts(*usage),
              (QStringList{u"rebase {phase=loadTodo, result=error}"_s, u"rebase {phase=loadTodo, result=error}"_s}));
}

// --- Deletes and confirmations

TEST_F(SidebarOperationsTest, AnUnmergedBranchBecomesAForceDeleteThatIsConfirmedOnce)
{
    git->hold(u"deleteBranch"_s);
    // Something older is already waiting, which shows that the refused delete replaces it instead
    // of leaving the wrong branch to be confirmed.
    model.setPendingForceDeleteBranch(local(u"older"_s));
    QCoro::Task<> first = model.deleteBranch(local(u"topic"_s), &toasts);
    ManualScheduler::settle();
    // The words "is not fully merged" separate this from other failures. It opens the force delete
    // question without toast, outcome line or signal, while "not found" in the outcome table gives
    // an error toast and opens nothing.
    git->fail(u"deleteBranch"_s, 0,
              GitServiceError::commandFailed(u"git branch"_s,
                                             u"error: the branch 'topic' is not fully merged.\nhint: ..."_s));
    run(std::move(first));
    EXPECT_EQ(model.pendingForceDeleteBranch(), local(u"topic"_s)) << "replaces the earlier one";
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(outcomeLines(u"refs"_s), QStringList());
    EXPECT_EQ(usageSignalTexts(*usage), QStringList());
    EXPECT_EQ(model.loadBranchesGeneration(), 1u);

    QCoro::Task<> confirm = model.confirmForceDeleteBranch(&toasts);
    // Checked before the scheduler runs: the pending branch is taken as soon as the confirmation
    // is called. The second call just below therefore finds nothing to delete.
    EXPECT_EQ(model.pendingForceDeleteBranch(), std::nullopt) << "closed before git runs";
    QCoro::Task<> again = model.confirmForceDeleteBranch(&toasts);
    ManualScheduler::settle();
    // Two held calls in total: the plain delete that failed and one forced delete. A third would
    // mean that the second press had also reached git.
    ASSERT_EQ(git->heldCount(u"deleteBranch"_s), 2) << "the second press finds nothing";
    // The argument after the name is the force flag, "1" here and "0" for a plain delete. The hash
    // travels with it.
    EXPECT_EQ(git->heldCall(u"deleteBranch"_s, 1).arguments, (QStringList{u"/r"_s, u"topic"_s, u"1"_s, hashA}));
    git->finish(u"deleteBranch"_s, 1);
    run(std::move(confirm));
    run(std::move(again));
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Force deleted branch 'topic'"_s});
    EXPECT_EQ(outcomeLines(u"refs"_s), QStringList{u"op=branch.deleted scope=local force=true confirmed=true"_s});
}

// The confirmation takes its own copy of the pending tag when it is called. A tag marked while git
// is still busy neither changes what is deleted nor gets cleared when the deletion ends.
TEST_F(SidebarOperationsTest, AConfirmationActsOnWhatWasPendingWhenItStarted)
{
    git->hold(u"deleteTag"_s);
    QCoro::Task<> nothing = model.confirmDeleteTag(&toasts);
    ManualScheduler::settle();
    EXPECT_EQ(git->heldCount(u"deleteTag"_s), 0) << "nothing pending, nothing done";

    model.setPendingDeleteTag(tag(u"v1"_s));
    QCoro::Task<> task = model.confirmDeleteTag(&toasts);
    // Set after the call but before the scheduler is settled, so a confirmation that read the
    // pending tag late would delete v2.
    model.setPendingDeleteTag(tag(u"v2"_s));
    ManualScheduler::settle();
    git->finish(u"deleteTag"_s, 0);
    run(std::move(task));
    EXPECT_EQ(git->heldCall(u"deleteTag"_s, 0).arguments, (QStringList{u"/r"_s, u"v1"_s, hashA}));
    EXPECT_EQ(model.pendingDeleteTag()->name, u"v2"_s);
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Deleted tag 'v1'"_s});
}

struct RemoteDeleteCase
{
    const char *name;
    // The ref to split. Remote and branch must both be found in it with the help of the configured
    // remotes.
    QString fullRefName;
    QList<RemoteEntry> remotes;
    // The expected deletions as pairs of remote and branch; empty when the ref must be refused.
    QList<MockGitService::RemoteRef> deleted;
    QString toast;
};

// One ref with its list of remotes per test.
class SidebarRemoteDelete : public SidebarOperationsTest, public testing::WithParamInterface<RemoteDeleteCase>
{
};

// Checks how a remote ref is split. The pending entry is named "shown", a text that none of the
// expected toasts contains, so both the deletion and the message have to be made from the ref.
TEST_P(SidebarRemoteDelete, DeletesOnlyOnAConfiguredRemote)
{
    const RemoteDeleteCase &row = GetParam();
    git->remoteEntries = row.remotes;
    model.setPendingRemoteDeleteBranch(remoteBranch(row.fullRefName, u"shown"_s));
    run(model.confirmDeleteRemoteBranch(&toasts));
    EXPECT_EQ(git->deletedRemoteBranches, row.deleted);
    EXPECT_EQ(toastTexts(toasts), QStringList{row.toast});
}

// One remote's name continues another's: "team" and "team/upstream". The ref
// refs/remotes/team/upstream/main fits both, and the longer one must win, giving branch "main"
// rather than "upstream/main" on "team".
const QList<RemoteEntry> originAndTeam{RemoteEntry{u"origin"_s, u"u"_s, u"u"_s},
                                       RemoteEntry{u"team"_s, u"u"_s, u"u"_s},
                                       RemoteEntry{u"team/upstream"_s, u"u"_s, u"u"_s}};

// The prefix is removed once only: refs/remotes/origin/refs/remotes/x is branch refs/remotes/x on
// origin. The three refused refs have no branch part, an empty one, or a remote that is not
// configured, and their message quotes the ref without refs/remotes/.
INSTANTIATE_TEST_SUITE_P(
    Refs, SidebarRemoteDelete,
    testing::Values(
        RemoteDeleteCase{"plain", u"refs/remotes/origin/feature/login"_s, originAndTeam,
                         {{u"origin"_s, u"feature/login"_s}},
                         u"notice: Deleted remote branch 'origin/feature/login'"_s},
        RemoteDeleteCase{"branchNamedLikeARemoteRef", u"refs/remotes/origin/refs/remotes/x"_s, originAndTeam,
                         {{u"origin"_s, u"refs/remotes/x"_s}},
                         u"notice: Deleted remote branch 'origin/refs/remotes/x'"_s},
        RemoteDeleteCase{"remoteWithASlash", u"refs/remotes/team/upstream/main"_s, originAndTeam,
                         {{u"team/upstream"_s, u"main"_s}}, u"notice: Deleted remote branch 'team/upstream/main'"_s},
        RemoteDeleteCase{"noBranchPart", u"refs/remotes/foo"_s, originAndTeam, {},
                         u"error: Delete remote branch failed: no remote found for 'foo'"_s},
        RemoteDeleteCase{"remoteAloneWithSlash", u"refs/remotes/origin/"_s, originAndTeam, {},
                         u"error: Delete remote branch failed: no remote found for 'origin/'"_s},
        RemoteDeleteCase{"unknownRemote", u"refs/remotes/gone/main"_s, originAndTeam, {},
                         u"error: Delete remote branch failed: no remote found for 'gone/main'"_s}),
    [](const testing::TestParamInfo<RemoteDeleteCase> &info) { return std::string(info.param.name); });

// Without the list of remotes the ref cannot be split, so the deletion stops instead of guessing.
// The user and the analytics see it as a failed remote delete.
TEST_F(SidebarOperationsTest, AFailingRemoteListingDeletesNothing)
{
    git->hold(u"listRemotes"_s);
    model.setPendingRemoteDeleteBranch(remoteBranch(u"refs/remotes/origin/x"_s, u"x"_s));
    QCoro::Task<> task = model.confirmDeleteRemoteBranch(&toasts);
    ManualScheduler::settle();
    git->fail(u"listRemotes"_s, 0, tokenFailure);
    run(std::move(task));
    EXPECT_EQ(git->deletedRemoteBranches, QList<MockGitService::RemoteRef>());
    EXPECT_EQ(toastTexts(toasts), QStringList{u"error: Delete remote branch failed: "_s + toastErrorText(tokenFailure)});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"branch.deleted {result=error, scope=remote}"_s});
}

// Checks which git calls a pull consists of: a fetch of the row's remote and then a merge of that
// row's own ref. The list of pull calls must stay empty, since a pull that names only the remote
// leaves the choice of the branch to git's configuration.
TEST_F(SidebarOperationsTest, APullFetchesTheRemoteThenMergesTheRowsBranch)
{
    run(model.pullBranch(remoteBranch(u"refs/remotes/origin/feature"_s, u"feature"_s), &toasts));
    EXPECT_EQ(git->fetchCalls, (QList<MockGitService::FetchCall>{{u"origin"_s, false}}));
    EXPECT_EQ(git->mergedRefs, QStringList{u"refs/remotes/origin/feature"_s});
    EXPECT_EQ(git->pullCalls, QList<MockGitService::PullCall>()) << "a bare-remote pull merges another branch";
}

// --- Tags

TEST_F(SidebarOperationsTest, ACreatedTagRefreshesTheTagListButNotTheRemoteOnes)
{
    // A name known before the tag is created. Creating a tag is local, so this set must come out
    // unchanged.
    model.insertRemoteTagName(u"old"_s);
    git->hold(u"listTags"_s);
    // Passes both optional arguments and is logged as annotated=true; the second creation below
    // passes neither and is logged as false.
    QCoro::Task<> annotated = model.createTag(u"v1"_s, hashA, QString(), &toasts);
    ManualScheduler::settle();
    git->finish(u"listTags"_s, 0, QList<TagEntry>{tag(u"v0"_s), tag(u"v1"_s)});
    run(std::move(annotated));
    EXPECT_EQ(model.localTags(), (QList<TagEntry>{tag(u"v0"_s), tag(u"v1"_s)}));
    EXPECT_EQ(model.remoteTagNames(), QSet<QString>{u"old"_s});

    QCoro::Task<> light = model.createTag(u"v2"_s, std::nullopt, std::nullopt, &toasts);
    ManualScheduler::settle();
    // Only the listing after the creation fails. The tag exists by then, so the success toast is
    // still expected, and the list keeps its last known content, without v2.
    git->fail(u"listTags"_s, 1, tokenFailure);
    run(std::move(light));
    EXPECT_EQ(model.localTags(), (QList<TagEntry>{tag(u"v0"_s), tag(u"v1"_s)})) << "a failed listing keeps the list";
    EXPECT_EQ(toastTexts(toasts), (QStringList{u"notice: Created tag 'v1'"_s, u"notice: Created tag 'v2'"_s}));
    EXPECT_EQ(outcomeLines(u"refs"_s), (QStringList{u"op=tag.created annotated=true"_s, u"op=tag.created annotated=false"_s}));
    EXPECT_EQ(usageSignalTexts(*usage),
              (QStringList{u"tag.created {annotated=true}"_s, u"tag.created {annotated=false}"_s}));
}

// After a deletion the model takes the tag out of the list it already has instead of listing
// again. The order of the remaining tags must not change.
TEST_F(SidebarOperationsTest, ADeletedTagLeavesEveryOtherTagInOrder)
{
    git->hold(u"listTags"_s);
    QCoro::Task<> created = model.createTag(u"v1"_s, std::nullopt, std::nullopt, &toasts);
    ManualScheduler::settle();
    // Has v1 twice with different hashes and with other tags between them. The deletion names one
    // of the two, yet both must go, so the match is by name.
    const QList<TagEntry> listed{tag(u"a"_s), tag(u"v1"_s), tag(u"b"_s), tag(u"v1"_s, u"f"_s), tag(u"c"_s)};
    git->finish(u"listTags"_s, 0, listed);
    run(std::move(created));
    ASSERT_EQ(model.localTags(), listed);

    model.setPendingDeleteTag(tag(u"v1"_s));
    run(model.confirmDeleteTag(&toasts));
    EXPECT_EQ(model.localTags(), (QList<TagEntry>{tag(u"a"_s), tag(u"b"_s), tag(u"c"_s)}));
    // The one listing is the creation's, already answered. If the deletion had asked for another,
    // it would be held here and counted.
    EXPECT_EQ(git->heldCount(u"listTags"_s), 1) << "git is not asked again";
}

// Returns git's text unchanged and stays silent on success. On failure the caller gets an empty
// optional, and the reason is told through the toast and a signal that names the phase.
TEST_F(SidebarOperationsTest, ATagDetailIsReturnedOrAbsentWithAToast)
{
    EXPECT_EQ(QCoro::waitFor(model.tagDetail(tag(u"v1"_s), &toasts)),
              std::optional<QString>(u"tag v1\nTagger: Test <test@example.com>\nDate: 2025-01-01"_s));
    EXPECT_TRUE(toasts.toasts().isEmpty());

    git->hold(u"tagDetail"_s);
    QCoro::Task<std::optional<QString>> failing = model.tagDetail(tag(u"v1"_s), &toasts);
    ManualScheduler::settle();
    git->fail(u"tagDetail"_s, 0, tokenFailure);
    EXPECT_EQ(QCoro::waitFor(std::move(failing)), std::nullopt);
    EXPECT_EQ(toastTexts(toasts), QStringList{u"error: Failed to get tag detail: "_s + toastErrorText(tokenFailure)});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"tag {phase=detail, result=error}"_s});
}

// --- Stashes, found by their commit in a fresh listing

class SidebarStashTest : public SidebarOperationsTest
{
protected:
    // From here on each stash listing waits for the test's answer. An operation looks its stash up
    // in such a listing, so the test decides where the stash stands at that moment.
    SidebarStashTest() { git->hold(u"stashList"_s); }

    // Answers the oldest stash listing still open; false when none is.
    bool answerNextListing(const QList<StashEntry> &list)
    {
        // Gives an operation that was just started the chance to reach its listing before the
        // search begins.
        ManualScheduler::settle();
        for (qsizetype i = 0; i < git->heldCount(u"stashList"_s); ++i) {
            // Held calls keep their place after they are answered, so the settled ones are skipped
            // to find the oldest one still open.
            if (!git->heldCall(u"stashList"_s, i).settled) {
                git->finish(u"stashList"_s, i, list);
                // Lets the operation go on with the answer, so a following listing is already
                // waiting when the next call looks for it.
                ManualScheduler::settle();
                return true;
            }
        }
        return false;
    }

    // Answers every stash listing asked so far, and those the answers lead to, with the list.
    void answerListings(const QList<StashEntry> &list)
    {
        // Ends at the first round that finds no open listing. Reloads started by the answers are
        // answered with the same list too.
        while (answerNextListing(list)) {
        }
    }

    // Both entries carry index 0 and differ by hash. Where a test needs one of them lower in the
    // list, it builds a new entry with the same hash and index 1.
    const StashEntry wip = stash(0, u"aaaa"_s, u"WIP"_s);
    const StashEntry other = stash(0, u"bbbb"_s, u"other"_s);
};

// The entry given to the model may be out of date: wip says index 0, but the fresh listing has it
// at 1, and 1 is what git must get. An apply leaves the stash in place, so the stash list is not
// loaded again. A conflict counts as completed too, hence 2 at the end.
TEST_F(SidebarStashTest, AnApplyUsesTheStashsCurrentIndexAndKeepsTheList)
{
    const quint64 stashLoads = model.loadStashesGeneration();
    QCoro::Task<> task = model.applyStash(wip, &toasts);
    answerListings({other, stash(1, u"aaaa"_s, u"WIP"_s)});
    run(std::move(task));
    EXPECT_EQ(git->appliedStashIndices, QList<int>{1});
    // The service checks in its own turn that the index still names this stash.
    EXPECT_EQ(git->appliedStashHashes, QStringList{u"aaaa"_s});
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Applied stash: WIP"_s});
    EXPECT_EQ(outcomeLines(u"staging"_s), QStringList{u"op=stash.apply result=success"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"stash.apply {result=success}"_s});
    EXPECT_EQ(model.loadStashesGeneration(), stashLoads) << "an apply keeps the stash";
    EXPECT_EQ(completions, 1);

    git->stashApplyResult = OperationResult::conflict(conflicts(2));
    QCoro::Task<> conflicting = model.applyStash(wip, &toasts);
    answerListings({wip});
    run(std::move(conflicting));
    EXPECT_EQ(toastTexts(toasts).last(), u"error: Stash apply conflict in 2 file(s)"_s);
    EXPECT_EQ(outcomeLines(u"staging"_s).last(), u"op=stash.apply result=conflict conflictCount=2"_s);
    EXPECT_EQ(completions, 2);
}

// Three operations start before any listing is answered, and none of the answers contains wip.
// Acting on its old index 0 would hit "other" instead, so each operation refuses, says so and
// reloads the stash list, which makes three loads.
TEST_F(SidebarStashTest, AStashNoLongerListedIsNeitherAppliedNorDropped)
{
    const quint64 stashLoads = model.loadStashesGeneration();
    QCoro::Task<> apply = model.applyStash(wip, &toasts);
    QCoro::Task<> applyAndDrop = model.applyAndDropStash(wip, &toasts);
    model.requestDropStash(wip, &toasts);
    QCoro::Task<> drop = model.confirmDropStash(&toasts);
    answerListings({other});
    run(std::move(apply));
    run(std::move(applyAndDrop));
    run(std::move(drop));
    EXPECT_EQ(git->appliedStashIndices, QList<int>());
    EXPECT_EQ(git->droppedStashIndices, QList<int>());
    // Started as three operations but read as two texts, because both ways of applying fail with
    // the same words.
    EXPECT_EQ(toastTexts(toasts),
              (QStringList{u"error: Apply stash failed: stash 'WIP' is no longer in the stash list"_s,
                           u"error: Drop stash failed: stash 'WIP' is no longer in the stash list"_s}))
        << "the two apply failures read the same and make one toast";
    EXPECT_EQ(model.loadStashesGeneration(), stashLoads + 3) << "the list is read again";
    EXPECT_EQ(model.stashEntries(), QList<StashEntry>{other});
}

// The drop depends on a successful apply. After a conflict the stash is the only complete copy of
// the changes, so it must not be dropped, and the toast says it was kept. The completion is sent
// all the same, since the working tree has changed.
TEST_F(SidebarStashTest, ApplyAndDropKeepsAConflictedStash)
{
    git->stashApplyResult = OperationResult::conflict(conflicts(2));
    QCoro::Task<> task = model.applyAndDropStash(wip, &toasts);
    answerListings({wip});
    run(std::move(task));
    EXPECT_EQ(git->droppedStashIndices, QList<int>());
    EXPECT_EQ(toastTexts(toasts), QStringList{u"error: Stash apply conflict in 2 file(s) \u2014 stash kept"_s});
    EXPECT_EQ(outcomeLines(u"staging"_s),
              QStringList{u"op=stash.applyAndDrop applyResult=conflict conflictCount=2"_s});
    EXPECT_EQ(completions, 1);
}

// The stash is looked up twice, once for the apply and again for the drop, because its index can
// change in between. It is applied at 0 and dropped at 1; using the first index again would have
// dropped "other".
TEST_F(SidebarStashTest, ApplyAndDropDropsTheStashWhereItNowStands)
{
    const quint64 stashLoads = model.loadStashesGeneration();
    QCoro::Task<> task = model.applyAndDropStash(wip, &toasts);
    ASSERT_TRUE(answerNextListing({wip}));
    // A stash made while the apply ran moves this one down.
    ASSERT_TRUE(answerNextListing({other, stash(1, u"aaaa"_s, u"WIP"_s)}));
    run(std::move(task));
    // Answers the listing of the reload that follows the drop. The task has already ended by then,
    // so the operation does not wait for its reload.
    answerListings({other});
    EXPECT_EQ(git->appliedStashIndices, QList<int>{0});
    EXPECT_EQ(git->droppedStashIndices, QList<int>{1});
    EXPECT_EQ(git->appliedStashHashes, QStringList{u"aaaa"_s});
    EXPECT_EQ(git->droppedStashHashes, QStringList{u"aaaa"_s});
    EXPECT_EQ(toastTexts(toasts), (QStringList{u"notice: Applied stash: WIP"_s, u"notice: Dropped stash: WIP"_s}));
    EXPECT_EQ(outcomeLines(u"staging"_s), (QStringList{u"op=stash.applyAndDrop applyResult=success"_s,
                                                       u"op=stash.applyAndDrop dropResult=success"_s}));
    // One reload and one completion for the pair of steps, not one for each.
    EXPECT_EQ(model.loadStashesGeneration(), stashLoads + 1);
    EXPECT_EQ(completions, 1);
}

// The apply cannot be taken back, so its success is reported first and the failed drop separately
// after it. Log and signals keep the two results apart in the same way. The stash list is left
// alone, because the stash is still there.
TEST_F(SidebarStashTest, ApplyAndDropReportsAFailingDropAfterTheApply)
{
    const quint64 stashLoads = model.loadStashesGeneration();
    git->shouldThrowOnStashDrop = true;
    QCoro::Task<> task = model.applyAndDropStash(wip, &toasts);
    answerListings({wip});
    run(std::move(task));
    ASSERT_EQ(toastTexts(toasts).size(), 2);
    EXPECT_EQ(toastTexts(toasts).at(0), u"notice: Applied stash: WIP"_s);
    EXPECT_TRUE(toastTexts(toasts).at(1).startsWith(u"error: Applied OK but drop failed: "_s));
    EXPECT_EQ(log.lines(u"staging"_s, Log::Level::error).size(), 1);
    EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::error).value(0).startsWith(
        u"op=stash.applyAndDrop dropResult=failed reason="_s));
    EXPECT_EQ(usageSignalTexts(*usage), (QStringList{u"stash.applyAndDrop {applyResult=success}"_s,
                                                     u"stash.applyAndDrop {dropResult=failed, result=error}"_s}));
    EXPECT_EQ(model.loadStashesGeneration(), stashLoads) << "no reload after a failed drop";
}

// A request only marks the stash; git is asked once the drop is confirmed. The pending entry is
// cleared at the call, the stash is found again by its hash in the fresh listing, and one reload
// follows the drop.
TEST_F(SidebarStashTest, AConfirmedDropDropsTheRequestedStashAndReloads)
{
    model.requestDropStash(wip, &toasts);
    EXPECT_EQ(model.pendingDropStash(), wip);
    const quint64 stashLoads = model.loadStashesGeneration();
    QCoro::Task<> task = model.confirmDropStash(&toasts);
    EXPECT_EQ(model.pendingDropStash(), std::nullopt);
    answerListings({wip});
    run(std::move(task));
    // Answers a listing that may still be open after the drop, this time with no stash left.
    answerListings({});
    EXPECT_EQ(git->droppedStashIndices, QList<int>{0});
    EXPECT_EQ(git->droppedStashHashes, QStringList{u"aaaa"_s});
    EXPECT_EQ(toastTexts(toasts), QStringList{u"notice: Dropped stash: WIP"_s});
    EXPECT_EQ(outcomeLines(u"staging"_s), QStringList{u"op=stash.drop"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"stash.drop"_s});
    EXPECT_EQ(model.loadStashesGeneration(), stashLoads + 1);
}

} // namespace
