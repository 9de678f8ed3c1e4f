/*
 * Runs the stash, pop and tag commands first against held git calls and then against real
 * repositories. In the held tests a flow is started, its git calls are answered or failed in the
 * order the flow makes them, the timers are run out, and the recorded events, log lines and
 * signals are compared. Most commands come by two routes, menu and toolbar, which differ in the
 * order of toast and activity message, in what they reload and in what they log. Calls must be
 * held before a flow starts, and a toolbar flow ends only when the scheduler has been advanced
 * past its minimum message time.
 */
#include "CommandFlowsFixture.h"

#include "Models/OperationResults.h"
#include "Models/StatusResult.h"

#include "support/Submodules.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace {

// The entries are default-made, since the flows under test look only at how many there are: 0
// means a clean tree, and anything above leads on to the save.
StatusResult statusWith(qsizetype files)
{
    StatusResult status;
    status.files.resize(files);
    return status;
}

// The stash, pop and tag flows with their git calls held.
class StashTagTest : public CommandFlowsTest
{
protected:
    void SetUp() override
    {
        CommandFlowsTest::SetUp();
        // From here on each of these four calls waits until a test answers or fails it, which lets
        // a test look at the state between two steps of a flow.
        hold({u"status"_s, u"stashSave"_s, u"stashPop"_s, u"createTag"_s});
    }

    // Opens /r/a and forgets what the open did.
    void start()
    {
        openTab(u"/r/a"_s);
        // The tests compare whole event lists, so an entry left over from opening the tab would
        // make them fail.
        clearRecords();
        events.clear();
    }

    // To the end of the toolbar's minimum time and its second refresh.
    void finishTimers() { advance(RepoCommandFlows::minimumActivityMilliseconds + RepoCommandFlows::secondRefreshMilliseconds); }
};

// Runs each of its tests once by the menu and once by the toolbar; where the outcome depends on
// the route, the test branches on it.
class StashRoutes : public StashTagTest, public testing::WithParamInterface<CommandRoute>
{
};

TEST_P(StashRoutes, ASuccessfulStashSavesUntrackedFilesAndReloads)
{
    const CommandRoute route = GetParam();
    start();
    flows->stash(route, u"my work"_s);
    // Two files take the flow past its check for a clean tree, so it goes on to the save.
    answer(u"status"_s, statusWith(2));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 0).arguments, (QStringList{u"/r/a"_s, u"my work"_s, u"1"_s}));
    answer(u"stashSave"_s);
    finishTimers();

    // The menu shows its toast and reloads while the activity message is still up, and drops the
    // message last. The toolbar first lets the message run out its minimum time, then shows the
    // toast and makes a single combined reload. Only the menu logs the success and sends a signal.
    if (route == CommandRoute::menu) {
        EXPECT_EQ(events, (QStringList{u"activity Stashing changes…"_s, u"toast Changes stashed"_s, u"refresh"_s,
                                       u"loadStashes /r/a"_s, u"activity none"_s}));
        EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::info), QStringList{u"op=stash.save status=success"_s});
        EXPECT_EQ(signalTexts(), QStringList{u"stash.save {status=success}"_s});
    } else {
        EXPECT_EQ(events, (QStringList{u"activity Stashing changes…"_s, u"activity none"_s, u"toast Changes stashed"_s,
                                       u"reloadAfterStash"_s}));
        EXPECT_TRUE(sink.lines(u"staging"_s).isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
    }
}

TEST_P(StashRoutes, AFailedStashShowsWhyAndReloadsNothing)
{
    const CommandRoute route = GetParam();
    start();
    flows->stash(route, u"m"_s);
    answer(u"status"_s, statusWith(1));
    // The text shown later is built from the name of the failed call and this message: "git
    // stashSave failed: " and then "error: could not write index".
    failNext(u"stashSave"_s, u"error: could not write index"_s);
    finishTimers();

    const QString toast = u"toast Stash failed: git stashSave failed: error: could not write index"_s;
    // On a failure both routes drop the activity message before the toast, unlike the menu's
    // success, and no refresh or reload entry may follow.
    EXPECT_EQ(events, (QStringList{u"activity Stashing changes…"_s, u"activity none"_s, toast}));
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::error);
    if (route == CommandRoute::menu) {
        EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::error),
                  QStringList{u"op=stash.save reason=git stashSave failed: error: could not write index"_s});
        // Success and failure send signals of different shape: `stash.save` with a status when it
        // worked, `stash` with a phase and a result when it did not.
        EXPECT_EQ(signalTexts(), QStringList{u"stash {phase=save, result=error}"_s});
    } else {
        EXPECT_TRUE(sink.lines(u"staging"_s).isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
    }
}

// A status that fails says nothing about the tree, so the flow must not take it for a clean one.
// It goes on to the save and leaves it to git to find out what there is.
TEST_P(StashRoutes, AFailingStatusStillStashesAndOnlyTheMenuLogsIt)
{
    const CommandRoute route = GetParam();
    start();
    flows->stash(route, u"m"_s);
    failNext(u"status"_s, u"fatal: index file corrupt"_s);
    // The log is read while the save is still held, so a line found there can only come from the
    // failed status.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashSave"_s) == 1; })) << "the stash is attempted";
    if (route == CommandRoute::menu)
        EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::error),
                  QStringList{u"op=stash.status reason=git status failed: fatal: index file corrupt"_s});
    else
        EXPECT_TRUE(sink.lines(u"staging"_s).isEmpty());
    answer(u"stashSave"_s);
    finishTimers();
    // Looks for the toast alone, as the full order of events after a successful save is compared
    // in the test of the successful stash.
    EXPECT_TRUE(events.contains(u"toast Changes stashed"_s));
}

// The activity message appears only once the status has shown something to stash. With no files
// the toast is therefore the single event, on the toolbar too, and the save is not called.
TEST_P(StashRoutes, ACleanTreeOnlySaysSo)
{
    start();
    flows->stash(GetParam(), u"m"_s);
    answer(u"status"_s, statusWith(0));
    finishTimers();
    EXPECT_EQ(events, QStringList{u"toast Nothing to stash; working tree is clean"_s});
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::notice);
    EXPECT_EQ(git.heldCount(u"stashSave"_s), 0);
}

TEST_P(StashRoutes, WithoutARepositoryNothingHappens)
{
    // No tab has been opened here, so none of the three flows has a repository to work on.
    flows->stash(GetParam(), u"m"_s);
    flows->createTag(GetParam(), u"v1"_s, std::nullopt, std::nullopt);
    flows->popStash();
    // Lets work that is already queued run first; without this the checks below could pass merely
    // because a flow had not got as far as calling git.
    ManualScheduler::settle();
    EXPECT_EQ(git.pendingCount(), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(sink.lines(u"staging"_s).isEmpty());
}

// Flows started together must queue up: a second status taken while the first save is running
// would describe a tree that is about to change.
TEST_P(StashRoutes, StashesStartedInARowEachRunTheirOwnStepsOneAfterTheOther)
{
    start();
    flows->stash(GetParam(), u"first"_s);
    flows->stash(GetParam(), u"second"_s);
    answer(u"status"_s, statusWith(1));
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashSave"_s) == 1; }));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 0).arguments[1], u"first"_s);
    // The second asks git what there is to stash only once the first has ended.
    EXPECT_EQ(git.heldCount(u"status"_s), 1);
    answer(u"stashSave"_s);
    // The toolbar's stash ends after its message's minimum time.
    finishTimers();
    answer(u"status"_s, statusWith(1));
    // heldCount also counts calls already answered, so the second save brings it to 2 and is found
    // at index 1.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashSave"_s) == 2; }));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 1).arguments[1], u"second"_s);
    answer(u"stashSave"_s);
    finishTimers();
    // Each said it was made.
    EXPECT_EQ(events.filter(u"toast "_s), (QStringList{u"toast Changes stashed"_s, u"toast Changes stashed"_s}));
    // The end of the second stash must clear the message as well, so nothing is left showing when
    // the queue is empty.
    EXPECT_EQ(model->activityMessage(), std::nullopt);
}

// GoogleTest builds the test names from the returned text, so routeName has to give a different,
// purely alphanumeric or underscored name for each route.
INSTANTIATE_TEST_SUITE_P(Routes, StashRoutes, testing::Values(CommandRoute::menu, CommandRoute::toolbar),
                         [](const auto &info) { return routeName(info.param).toStdString(); });

TEST_F(StashTagTest, TheStashListGoesToTheStashedRepositorysOwnTab)
{
    openTab(u"/r/a"_s);
    openTab(u"/r/b"_s);
    // Opening the path a second time makes A the active tab again, so the stash below starts on A.
    openTab(u"/r/a"_s);
    const QUuid tabA = model->tabForPath(u"/r/a"_s)->id();
    const QUuid tabB = model->tabForPath(u"/r/b"_s)->id();
    clearRecords();
    flows->stash(CommandRoute::menu, u"m"_s);
    answer(u"status"_s, statusWith(1));
    // Switches to B while A's save is held. The flow has to remember the tab it began on, because
    // the active tab is another one when git answers.
    openTab(u"/r/b"_s);
    // Drops what the switch itself recorded, leaving only the calls that follow the end of the
    // save.
    tabCalls->clear();
    answer(u"stashSave"_s);

    QStringList calls;
    // Puts a letter for the tab before each call, so a call that reached the wrong tab shows up
    // even if its path is right; "?" marks a tab that is neither A nor B.
    for (const TabCallLog::Call &call : tabCalls->calls())
        calls.append((call.tab == tabA ? u"A "_s : call.tab == tabB ? u"B "_s : u"? "_s) + call.operation + u' ' +
                     call.path);
    // The refresh reloads whichever tab is active from its own repository; the stash list is A's.
    EXPECT_EQ(calls, (QStringList{u"B refresh /r/b"_s, u"A loadStashes /r/a"_s}));
}

TEST_F(StashTagTest, ThePromptsNameIsTrimmedAndWhatWasTypedIsCleared)
{
    start();
    model->setStashPromptPlaceholder(u"WIP_main_01.01.26.00.00.00_abcde"_s);
    model->setStashPromptDraft(u"  two words\t "_s);
    flows->confirmStashPrompt();
    // The draft is gone as soon as the prompt is confirmed, before git has answered, while the
    // placeholder stays for later use.
    EXPECT_EQ(model->stashPromptDraft(), QString());
    EXPECT_EQ(model->stashPromptPlaceholder(), u"WIP_main_01.01.26.00.00.00_abcde"_s);
    answer(u"status"_s, statusWith(1));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 0).arguments[1], u"two words"_s);
    // The next stash asks git what there is once this one has ended.
    answer(u"stashSave"_s);

    // Blanks alone trim to nothing, and then the placeholder becomes the name.
    model->setStashPromptDraft(u"   "_s);
    flows->confirmStashPrompt();
    answer(u"status"_s, statusWith(1));
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashSave"_s) == 2; }));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 1).arguments[1], u"WIP_main_01.01.26.00.00.00_abcde"_s);
}

// The name is built as WIP_, the first ten characters of the branch, and a tail.
// "feature/login-form" is thus cut to "feature/lo". Without an active tab, or with a tab that has
// no branch yet, "unknown" takes the branch's place.
TEST_F(StashTagTest, TheDefaultNameFollowsTheActiveTabsBranch)
{
    EXPECT_TRUE(flows->defaultStashName().startsWith(u"WIP_unknown_"_s));
    openTab(u"/r/a"_s);
    EXPECT_TRUE(flows->defaultStashName().startsWith(u"WIP_unknown_"_s)) << "no branch listed yet";
    // The cast relies on the fixture making its tabs as FakeWorkspaceTab; only that type lets a
    // test set the branch directly.
    static_cast<FakeWorkspaceTab *>(model->activeTab())->setCurrentBranchName(u"feature/login-form"_s);
    const QString first = flows->defaultStashName();
    EXPECT_TRUE(first.startsWith(u"WIP_feature/lo_"_s)) << first.toStdString();
    // Only the length of the tail is checked, against a sample of the same layout: 15 characters
    // up to the underscore after "lo", 17 for the dotted numbers and 6 for the ending, 38
    // together.
    EXPECT_EQ(first.size(), QStringLiteral("WIP_feature/lo_12.12.26.19.05.07_abcde").size());
}

// One way for a pop to end, with the toast it must show and whether the tab is reloaded
// afterwards.
struct PopCase
{
    const char *name;
    std::optional<OperationResult> result; // none: the pop fails
    // Without the word "toast" that the event list puts in front; the test adds it.
    QString toast;
    ToastType type;
    // True for a conflict as well, because git has by then already changed the working tree; false
    // only when the pop itself failed.
    bool reloads;
};

class PopResults : public StashTagTest, public testing::WithParamInterface<PopCase>
{
};

TEST_P(PopResults, ThePopSaysHowItEndedAndReloadsAfterAnyResult)
{
    const PopCase &row = GetParam();
    start();
    flows->popStash();
    // The message is up at once, as a pop asks for no status first.
    EXPECT_EQ(model->activityMessage(), u"Popping stash…"_s);
    if (row.result)
        answer(u"stashPop"_s, *row.result);
    else
        failNext(u"stashPop"_s, u"No stash entries found."_s);
    finishTimers();

    // A pop has no route, but it keeps the toolbar's order: the message goes, the toast comes,
    // then the reload.
    QStringList expected{u"activity Popping stash…"_s, u"activity none"_s, u"toast "_s + row.toast};
    if (row.reloads)
        expected.append(u"reloadAfterStash"_s);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(model->toastManager().toasts().last().type, row.type);
    // Even the failed pop writes to neither log area and sends no signal.
    EXPECT_TRUE(sink.lines(u"staging"_s).isEmpty());
    EXPECT_TRUE(sink.lines(u"app"_s).isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

// The conflict row holds two empty entries because only their number reaches the toast.
INSTANTIATE_TEST_SUITE_P(
    Rows, PopResults,
    testing::Values(PopCase{"Success", OperationResult::success(), u"Stash popped"_s, ToastType::notice, true},
                    PopCase{"Conflict", OperationResult::conflict({ConflictEntry{}, ConflictEntry{}}),
                            u"Stash pop conflict in 2 file(s)"_s, ToastType::error, true},
                    PopCase{"Failure", std::nullopt,
                            u"Stash pop failed: git stashPop failed: No stash entries found."_s, ToastType::error,
                            false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StashTagTest, TheToolbarKeepsItsStashMessageForOneAndAHalfSecondsAndTheMenuDoesNot)
{
    start();
    flows->stash(CommandRoute::toolbar, u"t"_s);
    answer(u"status"_s, statusWith(1));
    advance(200);
    answer(u"stashSave"_s);
    EXPECT_EQ(model->activityMessage(), u"Stashing changes…"_s);
    // The minimum time counts from the moment the message appeared, not from git's answer. The 200
    // already spent are taken off, and one more to stop just short of the end; the next single
    // millisecond then removes the message.
    advance(RepoCommandFlows::minimumActivityMilliseconds - 200 - 1);
    EXPECT_EQ(model->activityMessage(), u"Stashing changes…"_s);
    advance(1);
    EXPECT_EQ(model->activityMessage(), std::nullopt);

    flows->stash(CommandRoute::menu, u"m"_s);
    answer(u"status"_s, statusWith(1));
    answer(u"stashSave"_s);
    // The scheduler is not advanced here, so the menu's message has to go as soon as the save is
    // answered.
    EXPECT_EQ(model->activityMessage(), std::nullopt);
}

class TagRoutes : public StashTagTest, public testing::WithParamInterface<CommandRoute>
{
};

TEST_P(TagRoutes, ATagIsCreatedWithTheSheetsValuesAndTheTabRefreshed)
{
    const CommandRoute route = GetParam();
    start();
    // The name contains a space and text that looks like format specifiers. It must reach git, the
    // activity message and the toast unchanged, which would fail if it were ever used as a format
    // string.
    flows->createTag(route, u"v2 50%d%@"_s, u"0123abcd"_s, u"Release"_s);
    EXPECT_EQ(model->activityMessage(), u"Creating tag 'v2 50%d%@'…"_s);
    EXPECT_EQ(git.heldCall(u"createTag"_s, 0).arguments,
              (QStringList{u"/r/a"_s, u"v2 50%d%@"_s, u"0123abcd"_s, u"Release"_s}));
    answer(u"createTag"_s);
    finishTimers();

    // The menu refreshes once, before its message goes. The toolbar refreshes twice, the second
    // time after a further delay, which is why finishTimers advances by the sum of both times.
    if (route == CommandRoute::menu)
        EXPECT_EQ(events, (QStringList{u"activity Creating tag 'v2 50%d%@'…"_s, u"toast Created tag 'v2 50%d%@'"_s,
                                       u"refresh"_s, u"activity none"_s}));
    else
        EXPECT_EQ(events, (QStringList{u"activity Creating tag 'v2 50%d%@'…"_s, u"activity none"_s,
                                       u"toast Created tag 'v2 50%d%@'"_s, u"refresh"_s, u"refresh"_s}));
    EXPECT_TRUE(sink.lines(u"app"_s).isEmpty()) << "a success is not logged";
    EXPECT_TRUE(signalTexts().isEmpty());
}

TEST_P(TagRoutes, AFailedTagIsShownAndOnlyTheMenuLogsIt)
{
    const CommandRoute route = GetParam();
    start();
    flows->createTag(route, u"v1"_s, std::nullopt, std::nullopt);
    EXPECT_EQ(git.heldCall(u"createTag"_s, 0).arguments, (QStringList{u"/r/a"_s, u"v1"_s, QString(), QString()}));
    failNext(u"createTag"_s, u"fatal: tag 'v1' already exists"_s);
    finishTimers();

    const QString toast = u"toast Tag creation failed: git createTag failed: fatal: tag 'v1' already exists"_s;
    // The menu shows the toast while the activity message is still up, which differs from a failed
    // stash, where the message goes first on both routes. Its log line goes to the "app" area and
    // not to "staging".
    if (route == CommandRoute::menu) {
        EXPECT_EQ(events, (QStringList{u"activity Creating tag 'v1'…"_s, toast, u"activity none"_s}));
        EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error),
                  QStringList{u"op=menu.createTag reason=git createTag failed: fatal: tag 'v1' already exists"_s});
        EXPECT_EQ(signalTexts(), QStringList{u"menu.createTag {result=error}"_s});
    } else {
        EXPECT_EQ(events, (QStringList{u"activity Creating tag 'v1'…"_s, u"activity none"_s, toast}));
        EXPECT_TRUE(sink.lines(u"app"_s).isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, TagRoutes, testing::Values(CommandRoute::menu, CommandRoute::toolbar),
                         [](const auto &info) { return routeName(info.param).toStdString(); });

// The same flows over real git.
class StashTagRealGit : public CommandFlowsRealGit
{
protected:
    // Trims the newline that git puts at the end, so that one-line answers can be compared
    // directly.
    QString gitOut(const QStringList &args) const { return repo.git(args).trimmed(); }
};

TEST_F(StashTagRealGit, TheMenusStashOfACleanTreeOnlySaysSo)
{
    QStringList activities;
    // A message being cleared is recorded too, as "none", so even one that was set and dropped at
    // once would leave a trace.
    QObject::connect(realModel.get(), &AppViewModel::activityMessageChanged,
                     [&](const std::optional<QString> &message) { activities.append(message.value_or(u"none"_s)); });
    runToEnd([&] { return realFlows->stash(CommandRoute::menu, u"m"_s); });
    EXPECT_EQ(toasts(), QStringList{u"Nothing to stash; working tree is clean"_s});
    EXPECT_TRUE(activities.isEmpty());
    EXPECT_TRUE(stashList().trimmed().isEmpty());
}

// An untracked file alone has to count as something to stash and has to be saved, although a plain
// "git stash" leaves such files where they are.
TEST_F(StashTagRealGit, OnlyUntrackedFilesAreStashedToo)
{
    repo.write(u"new.txt"_s, "untracked\n");
    tabCalls->clear();
    runToEnd([&] { return realFlows->stash(CommandRoute::menu, u"only new"_s); });
    EXPECT_EQ(toasts(), QStringList{u"Changes stashed"_s});
    EXPECT_EQ(stashList().trimmed().split(u'\n').size(), 1) << stashList().toStdString();
    EXPECT_TRUE(stashList().contains(u"only new"_s));
    // The file must have moved into the stash and not merely been copied there.
    EXPECT_FALSE(QFile::exists(repo.filePath(u"new.txt"_s)));
    // The untracked files live in the stash's third parent.
    EXPECT_EQ(gitOut({u"show"_s, u"stash@{0}^3:new.txt"_s}), u"untracked"_s);
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"refresh "_s + repo.path(), u"loadStashes "_s + repo.path()}));
}

// git prints the stash's message back; the same words as its answer to nothing stashed in there
// are no answer of git's.
TEST_F(StashTagRealGit, AStashNamedWithGitsOwnWordsIsMadeAndSaysSo)
{
    repo.write(u"a.txt"_s, "changed\n");
    tabCalls->clear();
    runToEnd([&] { return realFlows->stash(CommandRoute::toolbar, u"fix: No local changes to save when empty"_s); });
    EXPECT_EQ(toasts(), QStringList{u"Changes stashed"_s});
    // "On main: " is put there by git, which starts the message of a named stash with the branch
    // it was made on.
    EXPECT_EQ(stashList().trimmed(), u"On main: fix: No local changes to save when empty"_s);
    EXPECT_EQ(tabCalls->texts(), QStringList{u"reloadAfterStash "_s + repo.path()});
}

// Starts each test with a submodule that counts as changed, a state in which status lists an entry
// that git stash does not save.
class StashRoutesRealGit : public StashTagRealGit, public testing::WithParamInterface<CommandRoute>
{
protected:
    void SetUp() override
    {
        StashTagRealGit::SetUp();
        Submodules::addCloned(repo, source, u"sub"_s);
        // The tests depend on this state: were the submodule unchanged, the flow would stop at its
        // check for a clean tree and never reach the save.
        ASSERT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);
        tabCalls->clear();
    }

    // The repository the submodule is cloned from; as a member it lasts as long as the test.
    TempRepo source;
};

// Status lists one entry, so the flow passes its own check and runs the stash, which then saves
// nothing. That has to be read from git's answer, and the toast differs from the one for a clean
// tree.
TEST_P(StashRoutesRealGit, OnlyASubmoduleChangedSaysNothingWasSaved)
{
    runToEnd([&] { return realFlows->stash(GetParam(), u"only sub"_s); });
    EXPECT_EQ(toasts(), QStringList{u"No local changes to save"_s});
    EXPECT_TRUE(stashList().trimmed().isEmpty());
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);
    EXPECT_TRUE(tabCalls->texts().isEmpty()) << tabCalls->texts().join(u", "_s).toStdString();
    EXPECT_EQ(realModel->activityMessage(), std::nullopt);
}

TEST_P(StashRoutesRealGit, AFileBesideTheSubmoduleIsStashed)
{
    repo.write(u"a.txt"_s, "changed\n");
    runToEnd([&] { return realFlows->stash(GetParam(), u"with a"_s); });
    EXPECT_EQ(toasts(), QStringList{u"Changes stashed"_s});
    EXPECT_EQ(stashList().trimmed(), u"On main: with a"_s);
    // a.txt has left the status and the submodule's change is still there, so the stash took the
    // one and left the other.
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);
}

INSTANTIATE_TEST_SUITE_P(Routes, StashRoutesRealGit, testing::Values(CommandRoute::menu, CommandRoute::toolbar),
                         [](const auto &info) { return routeName(info.param).toStdString(); });

TEST_F(StashTagRealGit, APopThatConflictsCountsTheFilesAndReloads)
{
    repo.write(u"a.txt"_s, "stashed\n");
    // Without further options git stashes tracked files only, so this works because the fixture
    // has already committed an a.txt.
    repo.git({u"stash"_s, u"push"_s});
    // Changes the same line in another way than the stash did, so the pop cannot merge the two and
    // stops on a conflict.
    repo.write(u"a.txt"_s, "committed\n");
    repo.commitAll(u"other"_s);
    tabCalls->clear();
    runToEnd([&] { return realFlows->popStash(); });
    EXPECT_EQ(toasts(), QStringList{u"Stash pop conflict in 1 file(s)"_s});
    EXPECT_EQ(tabCalls->texts(), QStringList{u"reloadAfterStash "_s + repo.path()});
}

TEST_F(StashTagRealGit, APopWithoutAStashFailsWithoutAReload)
{
    tabCalls->clear();
    runToEnd([&] { return realFlows->popStash(); });
    ASSERT_EQ(toasts().size(), 1);
    // Only the beginning is compared, since the rest is git's own wording. Real git names its
    // command here, "git stash", where the fake names the held call, "git stashPop".
    EXPECT_TRUE(toasts().first().startsWith(u"Stash pop failed: git stash failed: "_s)) << toasts().first().toStdString();
    EXPECT_TRUE(tabCalls->texts().isEmpty());
}

TEST_F(StashTagRealGit, TagsAreLightweightOrAnnotatedAndANameIsTakenOnce)
{
    const QString first = repo.head();
    repo.write(u"a.txt"_s, "second\n");
    const QString second = repo.commitAll(u"second"_s);

    // With neither a commit nor a message the tag goes to HEAD and points straight at the commit,
    // so cat-file reports "commit".
    runToEnd([&] { return realFlows->createTag(CommandRoute::toolbar, u"v1"_s, std::nullopt, std::nullopt); });
    EXPECT_EQ(gitOut({u"cat-file"_s, u"-t"_s, u"v1"_s}), u"commit"_s) << "lightweight";
    EXPECT_EQ(gitOut({u"rev-parse"_s, u"v1"_s}), second);

    runToEnd([&] { return realFlows->createTag(CommandRoute::menu, u"v2"_s, first, u"Release"_s); });
    EXPECT_EQ(gitOut({u"cat-file"_s, u"-t"_s, u"v2"_s}), u"tag"_s) << "annotated";
    // An annotated tag is an object of its own, and `^{commit}` follows it to the commit. It was
    // given the older commit, so a tag put on HEAD would show up here.
    EXPECT_EQ(gitOut({u"rev-parse"_s, u"v2^{commit}"_s}), first);
    EXPECT_EQ(gitOut({u"tag"_s, u"-l"_s, u"--format=%(contents:subject)"_s, u"v2"_s}), u"Release"_s);
    EXPECT_EQ(toasts(), (QStringList{u"Created tag 'v1'"_s, u"Created tag 'v2'"_s}));

    clearRecords();
    runToEnd([&] { return realFlows->createTag(CommandRoute::menu, u"v1"_s, std::nullopt, std::nullopt); });
    // clearRecords leaves the toasts alone: the two from the tags that were made are still there,
    // and the failure is the third.
    ASSERT_EQ(toasts().size(), 3);
    EXPECT_TRUE(toasts().last().startsWith(u"Tag creation failed: "_s)) << toasts().last().toStdString();
    EXPECT_EQ(gitOut({u"rev-parse"_s, u"v1"_s}), second) << "the tag is unchanged";
    ASSERT_EQ(sink.lines(u"app"_s, Log::Level::error).size(), 1);
    EXPECT_EQ(signalTexts(), QStringList{u"menu.createTag {result=error}"_s});
}

} // namespace
