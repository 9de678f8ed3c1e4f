/*
 * Checks what the commit actions of the graph pane do with git's answers. A table-driven test
 * holds one git call, starts an action, settles the call as success, conflict or failure, and then
 * compares the log line, the usage signal, the toast with its lifetime and the resetCompleted
 * signal. Further tests cover the actions without a repository and the question whether there are
 * uncommitted changes. The last group uses real repositories for a damaged index, a cherry-pick
 * conflict and the target of a tag. A repository has to be loaded into the model before an action
 * can reach git.
 */
#include "GraphPaneFixture.h"

#include "Models/ConflictEntry.h"
#include "Models/GitServiceError.h"
#include "Models/OperationResults.h"
#include "Models/StatusResult.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Support/LogRedaction.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <functional>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// Longer than the seven characters that toasts show, so a toast with the whole hash would not
// match "1a2b3c4".
const QString kHash = u"1a2b3c4d5e"_s;

// The address in the message carries credentials on purpose: the toasts expected below show it
// without them, so passing the raw text through would fail the rows.
GitServiceError failedWith(const QString &command)
{
    return GitServiceError::commandFailed(command, u"fatal: unable to access 'https://u:tok@h/r.git/'"_s, 128);
}

// Gives each entry a path of its own, file0.txt onwards; the expected texts use only the number of
// files.
QList<ConflictEntry> conflicts(int count)
{
    QList<ConflictEntry> files;
    for (int i = 0; i < count; ++i) {
        ConflictEntry entry;
        entry.path = u"file%1.txt"_s.arg(i);
        files.append(entry);
    }
    return files;
}

// One row of the table: an action, the answer git gives it, and everything that must be seen
// afterwards.
struct ActionCase
{
    const char *name;
    // The held operation, started by `start` and settled by `settle`.
    QString operation;
    // Takes the model's actions and the toasts as arguments because the table is built without
    // them; they exist only while a test is running.
    std::function<QCoro::Task<>(GraphCommitActions &, ToastManager &)> start;
    std::function<void(FakeGitService &)> settle;
    // What the fake must have recorded for the call, the repository path first; an optional value
    // that was not given is expected as QString().
    QStringList arguments;
    // Log area and level, then the line.
    QString area;
    Log::Level level;
    QString line;
    QString signal;
    // Empty when the signal carries no parameters, as for a completed cherry-pick.
    QMap<QString, QString> parameters;
    QString toast;
    ToastType type;
    // The toast's lifetime: 3 in the rows for a success, 4 for a conflict and 5 for a failure.
    int seconds;
    // Whether resetCompleted must be sent, once; otherwise it must not be sent at all.
    bool callsBack;

    // GoogleTest finds this through the argument's type and prints the row's name in its messages,
    // where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const ActionCase &c, std::ostream *os) { *os << c.name; }
};

class CommitAction : public Test, public testing::WithParamInterface<ActionCase>
{
protected:
    // Shares the fixture's scheduler, so a toast runs out only when the test advances the time.
    ToastManager toasts{scheduler};
    int callbacks = 0;
};

TEST_P(CommitAction, ReportsItsOutcomeInOrder)
{
    const ActionCase &c = GetParam();
    git->hold(c.operation);
    loadWith({commit(kHash, {}, {}, true)});
    QObject::connect(model.actions(), &GraphCommitActions::resetCompleted, [this] { ++callbacks; });
    // Loading the commits may have logged something, and the comparison below expects exactly one
    // line.
    log.clear();

    c.start(*model.actions(), toasts);
    // Stops the test if the action made no call, as the next line reads the call at index 0.
    ASSERT_EQ(git->heldCount(c.operation), 1);
    EXPECT_EQ(git->heldCall(c.operation, 0).arguments, c.arguments);
    // The outcome may be shown only once git has answered, and the call is still held here.
    EXPECT_TRUE(toasts.toasts().isEmpty());
    c.settle(*git);
    ManualScheduler::settle();

    EXPECT_EQ(log.lines(c.area, c.level), QStringList{c.line});
    ASSERT_EQ(usage->receivedSignals().size(), 1);
    EXPECT_EQ(usage->receivedSignals().first().name, c.signal);
    EXPECT_EQ(usage->receivedSignals().first().parameters, c.parameters);
    ASSERT_EQ(toasts.toasts().size(), 1);
    EXPECT_EQ(toasts.toasts().first().message, c.toast);
    EXPECT_EQ(toasts.toasts().first().type, c.type);
    EXPECT_EQ(callbacks, c.callsBack ? 1 : 0);
    // Checks both sides of the limit: for 3 seconds the toast is still there after 2999
    // milliseconds and gone after one more.
    scheduler.advance(c.seconds * 1000 - 1);
    EXPECT_EQ(toasts.toasts().size(), 1);
    scheduler.advance(1);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

// Settles the first held call of an operation that has no result value. The name is captured by
// value because the lambda is kept in the table and runs long after this function has returned.
auto finishVoid(const QString &operation)
{
    return [operation](FakeGitService &git) { git.finish(operation, 0); };
}

// As finishVoid, but for operations that answer with a result, which is how a conflict arrives: as
// an answer and not as an error.
auto finishWith(const QString &operation, OperationResult result)
{
    return [operation, result](FakeGitService &git) { git.finish(operation, 0, result); };
}

// `operation` is the fake's name for the call and `command` the git command named in the error.
// They can differ, as in "cherryPick" and "cherry-pick".
auto failWith(const QString &operation, const QString &command)
{
    return [operation, command](FakeGitService &git) { git.fail(operation, 0, failedWith(command)); };
}

// Builds the expected reason with logSafeDescription itself, so the rows ask that the log line
// uses it and need no change when its wording does.
QString redacted(const QString &command)
{
    return logSafeDescription(failedWith(command));
}

// The message from failedWith with the credentials gone from the address, as a toast has to show
// it.
const QString kShownError = u"fatal: unable to access 'https://h/r.git/'"_s;
const QMap<QString, QString> kError{{u"result"_s, u"error"_s}};

// A conflict is logged as information, warns for four seconds and still sends resetCompleted,
// since the working tree has changed; a failure is logged as an error and sends nothing. Creating
// a branch or tag does not send it even on success. For a reset the log hides the mode, while the
// usage signal carries it. For a tag, `annotated` depends on whether a message was passed at all:
// std::nullopt gives false and a passed message true, even though both rows expect the same
// recorded arguments.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CommitAction,
    testing::Values(
        ActionCase{"resetHard", u"reset"_s,
                   [](auto &m, auto &t) { return m.reset(kHash, ResetMode::hard, t); }, finishVoid(u"reset"_s),
                   {u"/work/app"_s, kHash, QString()}, u"ops"_s, Log::Level::info,
                   u"op=commit.reset mode=<private>"_s, u"commit.reset"_s, {{u"mode"_s, u"hard"_s}},
                   u"Reset hard to 1a2b3c4"_s, ToastType::notice, 3, true},
        ActionCase{"resetFails", u"reset"_s,
                   [](auto &m, auto &t) { return m.reset(kHash, ResetMode::soft, t); },
                   failWith(u"reset"_s, u"reset"_s), {u"/work/app"_s, kHash, QString()}, u"ops"_s,
                   Log::Level::error, u"op=commit.reset reason="_s + redacted(u"reset"_s), u"commit.reset"_s,
                   kError, u"Reset failed: git reset failed: "_s + kShownError, ToastType::error, 5, false},
        ActionCase{"cherryPicked", u"cherryPick"_s, [](auto &m, auto &t) { return m.cherryPick(kHash, t); },
                   finishWith(u"cherryPick"_s, OperationResult::success()), {u"/work/app"_s, kHash}, u"ops"_s,
                   Log::Level::info, u"op=commit.cherryPicked"_s, u"commit.cherryPicked"_s, {},
                   u"Cherry-picked 1a2b3c4"_s, ToastType::notice, 3, true},
        ActionCase{"cherryPickConflict", u"cherryPick"_s, [](auto &m, auto &t) { return m.cherryPick(kHash, t); },
                   finishWith(u"cherryPick"_s, OperationResult::conflict(conflicts(3))), {u"/work/app"_s, kHash},
                   u"ops"_s, Log::Level::info, u"op=commit.cherryPick result=conflict conflictCount=3"_s,
                   u"commit.cherryPick"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, u"3"_s}},
                   u"Cherry-pick conflict in 3 file(s). Resolve conflicts and commit."_s, ToastType::warning, 4,
                   true},
        ActionCase{"cherryPickFails", u"cherryPick"_s, [](auto &m, auto &t) { return m.cherryPick(kHash, t); },
                   failWith(u"cherryPick"_s, u"cherry-pick"_s), {u"/work/app"_s, kHash}, u"ops"_s,
                   Log::Level::error, u"op=commit.cherryPick reason="_s + redacted(u"cherry-pick"_s),
                   u"commit.cherryPick"_s, kError, u"Cherry-pick failed: git cherry-pick failed: "_s + kShownError,
                   ToastType::error, 5, false},
        ActionCase{"reverted", u"revert"_s, [](auto &m, auto &t) { return m.revert(kHash, t); },
                   finishWith(u"revert"_s, OperationResult::success(u"ffff"_s)), {u"/work/app"_s, kHash}, u"ops"_s,
                   Log::Level::info, u"op=commit.reverted"_s, u"commit.reverted"_s, {}, u"Reverted 1a2b3c4"_s,
                   ToastType::notice, 3, true},
        ActionCase{"revertConflict", u"revert"_s, [](auto &m, auto &t) { return m.revert(kHash, t); },
                   finishWith(u"revert"_s, OperationResult::conflict(conflicts(1))), {u"/work/app"_s, kHash},
                   u"ops"_s, Log::Level::info, u"op=commit.revert result=conflict conflictCount=1"_s,
                   u"commit.revert"_s, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, u"1"_s}},
                   u"Revert conflict in 1 file(s). Resolve conflicts and commit."_s, ToastType::warning, 4, true},
        ActionCase{"revertFails", u"revert"_s, [](auto &m, auto &t) { return m.revert(kHash, t); },
                   failWith(u"revert"_s, u"revert"_s), {u"/work/app"_s, kHash}, u"ops"_s, Log::Level::error,
                   u"op=commit.revert reason="_s + redacted(u"revert"_s), u"commit.revert"_s, kError,
                   u"Revert failed: git revert failed: "_s + kShownError, ToastType::error, 5, false},
        ActionCase{"branchCreated", u"createBranch"_s,
                   [](auto &m, auto &t) { return m.createBranch(u"topic"_s, kHash, t); },
                   finishVoid(u"createBranch"_s), {u"/work/app"_s, u"topic"_s, kHash}, u"refs"_s, Log::Level::info,
                   u"op=branch.createAtCommit"_s, u"branch.createAtCommit"_s, {},
                   u"Created branch 'topic' at 1a2b3c4"_s, ToastType::notice, 3, false},
        ActionCase{"branchFails", u"createBranch"_s,
                   [](auto &m, auto &t) { return m.createBranch(u"topic"_s, kHash, t); },
                   failWith(u"createBranch"_s, u"branch"_s), {u"/work/app"_s, u"topic"_s, kHash}, u"refs"_s,
                   Log::Level::error, u"op=branch.createAtCommit reason="_s + redacted(u"branch"_s),
                   u"branch.createAtCommit"_s, kError, u"Create branch failed: git branch failed: "_s + kShownError,
                   ToastType::error, 5, false},
        ActionCase{"lightweightTag", u"createTag"_s,
                   [](auto &m, auto &t) { return m.createTag(u"v2"_s, kHash, std::nullopt, t); },
                   finishVoid(u"createTag"_s), {u"/work/app"_s, u"v2"_s, kHash, QString()}, u"refs"_s,
                   Log::Level::info, u"op=tag.createAtCommit annotated=false"_s, u"tag.createAtCommit"_s,
                   {{u"annotated"_s, u"false"_s}}, u"Created tag 'v2' at 1a2b3c4"_s, ToastType::notice, 3, false},
        ActionCase{"emptyMessageIsAnnotated", u"createTag"_s,
                   [](auto &m, auto &t) { return m.createTag(u"v2"_s, kHash, QString(u""_s), t); },
                   finishVoid(u"createTag"_s), {u"/work/app"_s, u"v2"_s, kHash, QString()}, u"refs"_s,
                   Log::Level::info, u"op=tag.createAtCommit annotated=true"_s, u"tag.createAtCommit"_s,
                   {{u"annotated"_s, u"true"_s}}, u"Created tag 'v2' at 1a2b3c4"_s, ToastType::notice, 3, false},
        ActionCase{"tagFails", u"createTag"_s,
                   [](auto &m, auto &t) { return m.createTag(u"v2"_s, kHash, u"Release"_s, t); },
                   failWith(u"createTag"_s, u"tag"_s), {u"/work/app"_s, u"v2"_s, kHash, u"Release"_s}, u"refs"_s,
                   Log::Level::error, u"op=tag.createAtCommit reason="_s + redacted(u"tag"_s),
                   u"tag.createAtCommit"_s, kError, u"Create tag failed: git tag failed: "_s + kShownError,
                   ToastType::error, 5, false}),
    [](const auto &info) { return std::string(info.param.name); });

class CommitActions : public Test
{
};

// Without load() there is no repository. Each action must then stop before git, the log and the
// usage signals, and leave just an error toast.
TEST_F(CommitActions, EveryActionWithoutARepositoryOnlySaysSo)
{
    ToastManager toasts{scheduler};
    bool called = false;
    QObject::connect(model.actions(), &GraphCommitActions::resetCompleted, [&] { called = true; });
    // Wrapped in functions so that each action starts only when its turn comes and its toast can
    // be checked alone.
    const std::function<QCoro::Task<>()> actions[] = {
        [&] { return model.actions()->reset(kHash, ResetMode::mixed, toasts); },
        [&] { return model.actions()->cherryPick(kHash, toasts); },
        [&] { return model.actions()->revert(kHash, toasts); },
        [&] { return model.actions()->createBranch(u"topic"_s, kHash, toasts); },
        [&] { return model.actions()->createTag(u"v2"_s, kHash, std::nullopt, toasts); },
    };
    for (const auto &action : actions) {
        // The returned task can be dropped, because a QCoro task starts running when it is called
        // and does not wait to be awaited.
        action();
        ManualScheduler::settle();
        ASSERT_EQ(toasts.toasts().size(), 1);
        EXPECT_EQ(toasts.toasts().first().message, u"No repository loaded"_s);
        EXPECT_EQ(toasts.toasts().first().type, ToastType::error);
        // An error toast lasts five seconds: still there at 4999 milliseconds, gone at 5000. The
        // list must be empty again before the next action, or the count of one would be wrong.
        scheduler.advance(4999);
        EXPECT_EQ(toasts.toasts().size(), 1);
        scheduler.advance(1);
        EXPECT_TRUE(toasts.toasts().isEmpty());
    }
    EXPECT_TRUE(log.lines(u"ops"_s).isEmpty());
    EXPECT_TRUE(log.lines(u"refs"_s).isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_TRUE(git->resetCalls.isEmpty());
    EXPECT_TRUE(git->cherryPickedHashes.isEmpty());
    EXPECT_TRUE(git->createdBranches.isEmpty());
    EXPECT_FALSE(called);
}

TEST_F(CommitActions, UncommittedChangesAreAnyFileOfTheStatus)
{
    git->hold(u"status"_s);
    // Set to true so that the false expected below can only come from the answer.
    bool answer = true;
    // Kept as a named lambda because the coroutine reaches its captures through the lambda object,
    // which must therefore outlive each wait.
    auto ask = [&]() -> QCoro::Task<> { answer = co_await model.actions()->hasUncommittedChanges(); };

    ask();
    // Without a repository the answer is false at once, and git is not asked.
    EXPECT_FALSE(answer);
    EXPECT_EQ(git->heldCount(u"status"_s), 0);

    loadWith({commit(kHash, {}, {}, true)});
    log.clear();
    StatusResult untracked;
    FileChange file;
    file.id = file.path = u"new.txt"_s;
    file.status = FileStatusKind::untracked();
    untracked.files = {file};
    // Each entry settles the held status call of the given index. Each pass of the loop adds one
    // call, so pass 0 settles call 0 and so on; the order has to match `expected`.
    const std::pair<const char *, std::function<void(qsizetype)>> cases[] = {
        {"one untracked file", [&](qsizetype i) { git->finish(u"status"_s, i, untracked); }},
        {"clean", [&](qsizetype i) { git->finish(u"status"_s, i, StatusResult{}); }},
        {"failing", [&](qsizetype i) { git->fail(u"status"_s, i, failedWith(u"status"_s)); }},
    };
    // A status that cannot be read may hide changes.
    const bool expected[] = {true, false, true};
    for (qsizetype i = 0; i < 3; ++i) {
        // Starts from the opposite of what is expected, so an answer that never came would fail:
        // before the "clean" pass, which expects false, it is set to true.
        answer = !expected[i];
        ask();
        cases[i].second(i);
        ManualScheduler::settle();
        EXPECT_EQ(answer, expected[i]) << cases[i].first;
    }
    // The failed status must leave no trace in the log either; it shows only as the answer true.
    for (const QString &area : {u"ops"_s, u"refs"_s, u"graph"_s, u"ui"_s, u"git"_s})
        EXPECT_TRUE(log.lines(area).isEmpty()) << area.toStdString();
}

TEST(CommitActionsGit, AnUnreadableStatusMayHaveChanges)
{
    TempRepo temp;
    temp.write(u"a.txt"_s, "base\n");
    temp.commitAll(u"base"_s);
    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model(service, scheduler);
    model.load(temp.entry());
    // Waits for the commits, because without a loaded repository the answer is false whatever the
    // tree holds, and the first check would then prove nothing.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));

    // Optional, to tell "not answered yet" from an answer of false.
    std::optional<bool> answer;
    auto ask = [&]() -> QCoro::Task<> { answer = co_await model.actions()->hasUncommittedChanges(); };
    ask();
    ASSERT_TRUE(serveEventsUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "a clean tree";

    // A damaged index makes "git status" fail.
    QFile index(temp.path() + u"/.git/index"_s);
    // Truncates the file, so that nothing of the valid index is left behind the new text.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("not an index");
    index.close();
    // Without this the wait below would end at once on the first answer.
    answer.reset();
    ask();
    ASSERT_TRUE(serveEventsUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

// Follows a cherry-pick through real git: a conflict must come back as a result with its count of
// files, not as a failure.
TEST(CommitActionsGit, ACherryPickStoppingOnAConflictSaysSoAndRefreshes)
{
    TempRepo temp;
    temp.write(u"a.txt"_s, "base\n");
    temp.commitAll(u"base"_s);
    temp.branch(u"side"_s);
    temp.checkout(u"side"_s);
    // Both branches change the same line of the common base, "side" here and "main" below, so
    // applying the one commit onto the other has to conflict.
    temp.write(u"a.txt"_s, "side\n");
    const QString picked = temp.commitAll(u"side change"_s);
    // Has to come before the next write, so that the second change is committed on main and the
    // pick meets it there.
    temp.checkout(u"main"_s);
    temp.write(u"a.txt"_s, "main\n");
    temp.commitAll(u"main change"_s);

    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts(scheduler);
    RepoGraphPaneViewModel model(service, scheduler);
    int refreshed = 0;
    QObject::connect(model.actions(), &GraphCommitActions::resetCompleted, [&] { ++refreshed; });
    model.load(temp.entry());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));

    model.actions()->cherryPick(picked, toasts);
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));

    EXPECT_EQ(toasts.toasts().first().message, u"Cherry-pick conflict in 1 file(s). Resolve conflicts and commit."_s);
    EXPECT_EQ(toasts.toasts().first().type, ToastType::warning);
    // No events are served after the toast has appeared, so the signal must have been sent by
    // then, and only once.
    EXPECT_EQ(refreshed, 1);
}

// A tag without a commit marks HEAD, not the row the menu was opened on.
TEST(CommitActionsGit, ATagGoesToTheGivenCommitElseToHead)
{
    TempRepo temp;
    temp.write(u"a.txt"_s, "1\n");
    const QString older = temp.commitAll(u"older"_s);
    temp.write(u"a.txt"_s, "2\n");
    const QString head = temp.commitAll(u"newer"_s);

    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts(scheduler);
    RepoGraphPaneViewModel model(service, scheduler);
    model.load(temp.entry());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));

    model.actions()->createTag(u"t-row"_s, older, std::nullopt, toasts);
    // Waits for the first tag to finish before the second starts, which fixes the order of the two
    // toasts read below.
    ASSERT_TRUE(serveEventsUntil([&] { return toasts.toasts().size() == 1; }));
    model.actions()->createTag(u"t-head"_s, std::nullopt, u"Release"_s, toasts);
    // Counts to two because the scheduler is never advanced here and the first toast therefore
    // does not run out.
    ASSERT_TRUE(serveEventsUntil([&] { return toasts.toasts().size() == 2; }));

    EXPECT_EQ(temp.git({u"rev-parse"_s, u"t-row^{commit}"_s}).trimmed(), older);
    // t-head has a message and so is a tag object; `^{commit}` leads from it to the commit. For
    // the lightweight t-row it changes nothing.
    EXPECT_EQ(temp.git({u"rev-parse"_s, u"t-head^{commit}"_s}).trimmed(), head);
    EXPECT_EQ(toasts.toasts().at(0).message, u"Created tag 't-row' at "_s + older.left(7));
    // Without a given commit there is no hash to shorten, and the toast says HEAD in its place.
    EXPECT_EQ(toasts.toasts().at(1).message, u"Created tag 't-head' at HEAD"_s);
}

} // namespace
