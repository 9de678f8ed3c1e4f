/*
 * Drives GitSettingsViewModel through loading, editing, applying, reverting and choosing an
 * executable, mostly on fakes and at the end on real git. load() fills the fields and takes them
 * as the saved snapshot, an edit is any difference from that snapshot, apply() writes the edited
 * keys and then settles the executable, and revert() goes back to the snapshot. These calls are
 * coroutines, so the tests wait for them with QCoro::waitFor and then compare the recorded git
 * calls, the stored path, the runner's switches, the log and the usage signals.
 */
#include "ViewModels/GitSettingsViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/NativeGitConfigService.h"
#include "Services/Preferences.h"
#include "Services/ProcessGitBinaryProber.h"
#include "Services/SubprocessExecutor.h"
#include "Services/UsageAnalytics.h"
#include "support/FakeGitBinaryProber.h"
#include "support/FakeGitConfig.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/IsolatedGlobalGitConfig.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/UsageSignalTexts.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using Operation = FakeGitConfig::Operation;

// Records every switch of the executable and on which thread it ran; can be told to refuse.
class SwitchRecordingExecutor : public FakeGitExecutor
{
public:
    // Records first and throws afterwards, so a refused switch still shows up in switches(). The
    // base class is not called: gitPath() keeps whatever a test gave it through
    // FakeGitExecutor::setGitPath.
    void setGitPath(const std::optional<QString> &path) override
    {
        std::lock_guard lock(m_switchMutex);
        m_switches.append(path ? *path : u"<discovery>"_s);
        // Once true it stays true, so a single check at the end covers every switch made before
        // it.
        m_ranOnGuiThread = m_ranOnGuiThread || QThread::currentThread() == qApp->thread();
        if (m_refuse)
            throw GitServiceError::invalidGitPath(path.value_or(QString()));
    }
    // Hands out a copy made under the lock, because setGitPath may be running on another thread
    // while the test reads.
    QStringList switches() const
    {
        std::lock_guard lock(m_switchMutex);
        return m_switches;
    }
    bool ranOnGuiThread() const
    {
        std::lock_guard lock(m_switchMutex);
        return m_ranOnGuiThread;
    }
    void refuse() { m_refuse = true; }

private:
    mutable std::mutex m_switchMutex;
    QStringList m_switches;
    bool m_ranOnGuiThread = false;
    // Atomic because refuse() sets it without taking the mutex, while setGitPath may read it on
    // another thread.
    std::atomic<bool> m_refuse = false;
};

// An error whose text names a path: the user reads it whole, the log gets it redacted.
GitServiceError lockError()
{
    return GitServiceError::commandFailed(u"config"_s, u"error: could not lock config file /srv/home/.gitconfig"_s);
}

// The fixture makes no model by itself. A model reads the stored executable when it is
// constructed, so a test first fills the preferences and the fakes and only then calls
// makeModel().
class GitSettingsTest : public testing::Test
{
protected:
    // The analytics client and the private data switch belong to the whole process, not to the
    // fixture. The destructor puts both back, otherwise one test would change what the next one
    // logs and reports. The log is cleared last, so tests that expect no records start from none.
    GitSettingsTest() : preferences(folder.path() + u"/Tovik.ini"_s)
    {
        initializeUsageAnalytics(u"tests"_s, signals_);
        Log::setShowsPrivateData(true);
        log.clear();
    }
    ~GitSettingsTest() override
    {
        Log::setShowsPrivateData(false);
        resetUsageAnalyticsForTesting();
    }

    // The model is held by pointer so that a test can destroy it while its work is still running.
    // The fakes are shared with it, which lets the test go on inspecting them afterwards.
    std::unique_ptr<GitSettingsViewModel> makeModel()
    {
        return std::make_unique<GitSettingsViewModel>(config, prober, preferences, executor);
    }

    // An absent value means the key was never stored, which the tests keep apart from a stored
    // text of any kind.
    std::optional<QString> storedBinaryPath() const { return preferences.string(u"gitBinaryPath"_s); }

    // Must stay ahead of preferences: the settings file is inside this folder, and members are
    // constructed from top to bottom and destroyed the other way round.
    QTemporaryDir folder;
    Preferences preferences;
    std::shared_ptr<FakeGitConfig> config = std::make_shared<FakeGitConfig>();
    std::shared_ptr<FakeGitBinaryProber> prober = std::make_shared<FakeGitBinaryProber>();
    std::shared_ptr<SwitchRecordingExecutor> executor = std::make_shared<SwitchRecordingExecutor>();
    std::shared_ptr<RecordingUsageAnalyticsClient> signals_ = std::make_shared<RecordingUsageAnalyticsClient>();
    RecordingLogSink log;
};

// --- Construction

TEST_F(GitSettingsTest, AStoredExecutableCountsAsAnEditUntilTheFirstLoad)
{
    preferences.setValue(u"gitBinaryPath"_s, u"/opt/x/git"_s);
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    auto model = makeModel();

    EXPECT_EQ(model->selectedBinaryPath(), u"/opt/x/git"_s);
    // Before the first load the snapshot is a default one without a path, so the stored
    // "/opt/x/git" differs from it and counts as an edit. load() then takes the snapshot from the
    // fields, and the difference is gone.
    EXPECT_EQ(model->original(), GitSettingsViewModel::Snapshot{});
    EXPECT_TRUE(model->hasChanges());
    // Constructing a model neither asks git for a key nor probes an executable; both wait for
    // load().
    EXPECT_TRUE(config->calls().isEmpty());
    EXPECT_TRUE(prober->probedPaths().isEmpty());

    QSignalSpy hasChangesSpy(model.get(), &GitSettingsViewModel::hasChangesChanged);
    QCoro::waitFor(model->load());
    EXPECT_FALSE(model->hasChanges());
    // Loading fills several fields, yet listeners hear only of the one step from true to false.
    EXPECT_EQ(hasChangesSpy.count(), 1);
    // Not a candidate: it stays selected without an entry.
    EXPECT_EQ(model->selectedBinaryPath(), u"/opt/x/git"_s);
}

// Without a stored path the selection equals the default snapshot, so a new model starts with no
// edit and no error.
TEST_F(GitSettingsTest, NothingStoredIsNoEdit)
{
    auto model = makeModel();
    EXPECT_EQ(model->selectedBinaryPath(), QString());
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// --- Loading

TEST_F(GitSettingsTest, LoadReadsTheFiveGlobalKeysInOrderThenTheExecutables)
{
    config->setValue(u"user.name"_s, u"Ann"_s);
    config->setValue(u"user.email"_s, u"ann@example.org"_s);
    config->setValue(u"core.sshCommand"_s, u"ssh -i k"_s);
    // The same key in the local scope is a trap: if load() asked for anything but the global
    // value, the name would come out as "Local".
    config->setValue(u"user.name"_s, u"Local"_s, GitConfigScope::local);
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    auto model = makeModel();
    // init.defaultBranch is not set in the config, and a key that reads as unset empties its
    // field. The left over text must therefore be gone after the load.
    model->setDefaultBranch(u"left over"_s);

    QCoro::waitFor(model->load());

    EXPECT_EQ(config->callTexts(), (QStringList{u"get user.name"_s, u"get user.email"_s, u"get init.defaultBranch"_s,
                                                u"get core.sshCommand"_s, u"get core.excludesfile"_s}));
    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_EQ(model->userEmail(), u"ann@example.org"_s);
    EXPECT_EQ(model->defaultBranch(), QString());
    EXPECT_EQ(model->sshCommand(), u"ssh -i k"_s);
    EXPECT_EQ(model->globalExcludes(), QString());
    EXPECT_EQ(model->selectedBinaryPath(), u"/usr/bin/git"_s);
    EXPECT_FALSE(model->hasChanges());
    // A whole load leaves one info line under "app", not one for each key, and sends no usage
    // signal.
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info), QStringList{u"op=settings.gitConfig.load"_s});
    EXPECT_TRUE(log.lines(u"git"_s).isEmpty());
    EXPECT_TRUE(signals_->receivedSignals().isEmpty());
}

TEST_F(GitSettingsTest, AFailedReadStopsTheReadsButNotDiscoveryOrTheSnapshot)
{
    config->setValue(u"user.name"_s, u"Ann"_s);
    config->setValue(u"user.email"_s, u"ann@example.org"_s);
    config->setValue(u"core.sshCommand"_s, u"ssh -i k"_s);
    // The third of five reads fails. The name and email before it are taken over, while
    // core.sshCommand is never asked for, although it has a value, so its field keeps "before".
    config->fail(Operation::get, u"init.defaultBranch"_s, lockError());
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    auto model = makeModel();
    model->setDefaultBranch(u"before"_s);
    model->setSshCommand(u"before"_s);

    QCoro::waitFor(model->load());

    EXPECT_EQ(config->callTexts(),
              (QStringList{u"get user.name"_s, u"get user.email"_s, u"get init.defaultBranch"_s}));
    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_EQ(model->userEmail(), u"ann@example.org"_s);
    EXPECT_EQ(model->defaultBranch(), u"before"_s);
    EXPECT_EQ(model->sshCommand(), u"before"_s);
    EXPECT_EQ(model->errorMessage(), lockError().errorDescription());
    // The log line shows the path as <path> even though the fixture switched private data on,
    // while errorMessage() above holds the full text.
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::error),
              QStringList{u"op=settings.gitConfig.load reason=git config failed: error: could not lock config file <path>"_s});
    // The probing of executables does not depend on the config reads: every candidate is still
    // tried and a selection made.
    EXPECT_EQ(prober->probedPaths(), GitSettingsViewModel::candidateBinaryPaths());
    EXPECT_EQ(model->selectedBinaryPath(), u"/usr/bin/git"_s);
    EXPECT_FALSE(model->hasChanges());
    // The snapshot is taken from the fields as they stand, so "before" becomes the saved value
    // although git never gave it. That is why there is no change to apply here, and why the
    // unavailable keys have to be remembered separately.
    EXPECT_EQ(model->original().defaultBranch, u"before"_s);
    // The key that failed and those after it in the reading order are listed, since none of them
    // was read: the third, fourth and fifth.
    EXPECT_EQ(model->unavailableKeys(),
              (QStringList{u"init.defaultBranch"_s, u"core.sshCommand"_s, u"core.excludesfile"_s}));
}

// A key that could not be read is never written, whatever its field holds; the next load that
// reads it makes it available again.
TEST_F(GitSettingsTest, AnUnavailableKeyIsNeverWritten)
{
    config->setValue(u"core.sshCommand"_s, u"ssh -i k"_s);
    config->fail(Operation::get, u"core.sshCommand"_s, lockError());
    auto model = makeModel();
    QCoro::waitFor(model->load());
    // core.sshCommand is the fourth key, so its failure also leaves the fifth, core.excludesfile,
    // unread.
    ASSERT_EQ(model->unavailableKeys(), (QStringList{u"core.sshCommand"_s, u"core.excludesfile"_s}));
    model->setSshCommand(u"ssh -v"_s);
    model->setGlobalExcludes(u"~/.ignore"_s);
    model->setUserName(u"Ann"_s);
    // Forgets the reads of the load, so that the comparison below sees only what apply() does.
    config->clearCalls();

    QCoro::waitFor(model->apply());

    // Three fields were edited but only the readable one is written. Writing "ssh -v" would have
    // replaced "ssh -i k", a value the model never got to show.
    EXPECT_EQ(config->callTexts(), QStringList{u"set user.name=Ann"_s});
    EXPECT_EQ(config->value(u"core.sshCommand"_s), u"ssh -i k"_s);

    config->clearFailures();
    QSignalSpy spy(model.get(), &GitSettingsViewModel::unavailableKeysChanged);
    QCoro::waitFor(model->load());
    EXPECT_TRUE(model->unavailableKeys().isEmpty());
    // Two keys become available again, but the list changes in one step and is announced once.
    EXPECT_EQ(spy.count(), 1);
    // The second load also replaces the unsaved "ssh -v" in the field with what git holds.
    EXPECT_EQ(model->sshCommand(), u"ssh -i k"_s);
}

// load() does not clear a message that is already there, unlike apply() and revert(), which both
// do.
TEST_F(GitSettingsTest, LoadLeavesAnEarlierErrorInPlace)
{
    auto model = makeModel();
    model->setErrorMessage(u"earlier"_s);
    QCoro::waitFor(model->load());
    EXPECT_EQ(model->errorMessage(), u"earlier"_s);
}

// --- Applying

struct ApplyCase
{
    const char *name;
    // Runs on the finished model just before apply(). It may call load() itself, and the reads
    // made by that load are then part of the expected calls.
    std::function<void(GitSettingsViewModel &)> edit;
    // Runs before the model is constructed; an empty function means there is nothing to prepare.
    std::function<void(FakeGitConfig &)> prepare;
    // All config calls in their order, including one that was told to fail.
    QStringList calls;
    std::optional<QString> errorMessage;
    // Stays true when a value was refused or its write failed, since that field still differs from
    // the snapshot.
    bool hasChangesAfter;
    // Stored "gitBinaryPath" afterwards; absent: never stored.
    std::optional<QString> storedPath;
    // One line for each key that was dealt with, in writing order, and then the line for the
    // executable if apply() got that far.
    QStringList gitInfoLines;
    QStringList usageSignals;

    // googletest finds this function by the type of its argument. Without it a failing row would
    // be printed as raw bytes instead of its name.
    friend void PrintTo(const ApplyCase &row, std::ostream *os) { *os << row.name; }
};

// Adds the row to the existing fixture. testing::TestWithParam would not do here, as it brings a
// second testing::Test base of its own.
class GitSettingsApply : public GitSettingsTest, public testing::WithParamInterface<ApplyCase> {};

TEST_P(GitSettingsApply, WritesInOrderAndStopsAtTheFirstFailedWrite)
{
    const ApplyCase &row = GetParam();
    // Calling an empty std::function throws, so rows without a prepare step are skipped here.
    if (row.prepare)
        row.prepare(*config);
    auto model = makeModel();
    row.edit(*model);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(config->callTexts(), row.calls);
    EXPECT_EQ(model->errorMessage(), row.errorMessage);
    EXPECT_EQ(model->hasChanges(), row.hasChangesAfter);
    EXPECT_EQ(storedBinaryPath(), row.storedPath);
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::info), row.gitInfoLines);
    EXPECT_EQ(usageSignalTexts(*signals_), row.usageSignals);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GitSettingsApply,
    testing::Values(
        // Untrimmed values stay in the fields; git gets them trimmed or removed. The refused
        // branch stays an edit.
        ApplyCase{"combinedExample",
                  [](GitSettingsViewModel &m) {
                      // Traced through apply(): " Ann " is written as "Ann" and the email makes no
                      // call. "my branch" is refused for its space, but the keys after it still go
                      // on, so the ssh command is written. " \t " trims to nothing and becomes an
                      // unset. That makes three calls, one error message and one edit left over.
                      m.setUserName(u" Ann "_s);
                      m.setUserEmail(u""_s);
                      m.setDefaultBranch(u"my branch"_s);
                      m.setSshCommand(u"ssh -i k"_s);
                      m.setGlobalExcludes(u" \t "_s);
                  },
                  {},
                  {u"set user.name=Ann"_s, u"set core.sshCommand=ssh -i k"_s, u"unset core.excludesfile"_s},
                  u"Branch name must not contain spaces."_s,
                  true,
                  u""_s,
                  {u"op=settings.gitConfig.userName.set"_s, u"op=settings.gitConfig.sshCommand.set"_s,
                   u"op=settings.gitConfig.globalExcludes.set"_s,
                   u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitConfig.userName.set"_s, u"settings.gitConfig.sshCommand.set"_s,
                   u"settings.gitConfig.globalExcludes.set"_s,
                   u"settings.gitBinary.changed {path.kind=custom}"_s}},
        ApplyCase{"failingSetStopsEverythingAfterIt",
                  [](GitSettingsViewModel &m) {
                      // The name is written first, then the email fails. The branch and the
                      // executable come later in the order and are never reached, so the stored
                      // path stays absent and the usage signals end with the error of the apply
                      // phase.
                      m.setUserName(u"Ann"_s);
                      m.setUserEmail(u"ann@example.org"_s);
                      m.setDefaultBranch(u"main"_s);
                      m.setSelectedBinaryPath(u"/usr/bin/git"_s);
                  },
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"user.email"_s, lockError()); },
                  {u"set user.name=Ann"_s, u"set user.email=ann@example.org"_s},
                  lockError().errorDescription(),
                  true,
                  std::nullopt,
                  {u"op=settings.gitConfig.userName.set"_s},
                  {u"settings.gitConfig.userName.set"_s, u"settings.gitConfig {phase=apply, result=error}"_s}},
        ApplyCase{"failingRemovalIsIgnored",
                  [](GitSettingsViewModel &m) {
                      // Two spaces trim to nothing, so the email is removed rather than set.
                      // Unlike a failed set, a failed removal shows no error, still logs
                      // userEmail.set, counts as saved and lets the executable be settled.
                      m.setUserName(u"Ann"_s);
                      m.setUserEmail(u"  "_s);
                  },
                  [](FakeGitConfig &c) { c.fail(Operation::unset, u"user.email"_s, ProcessLaunchError(u"no git"_s)); },
                  {u"set user.name=Ann"_s, u"unset user.email"_s},
                  std::nullopt,
                  false,
                  u""_s,
                  {u"op=settings.gitConfig.userName.set"_s, u"op=settings.gitConfig.userEmail.set"_s,
                   u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitConfig.userName.set"_s, u"settings.gitConfig.userEmail.set"_s,
                   u"settings.gitBinary.changed {path.kind=custom}"_s}},
        // A line feed is the user's: only spaces and tabs are trimmed.
        ApplyCase{"branchTrimmedLineFeedKept",
                  [](GitSettingsViewModel &m) {
                      // " main " reaches git as "main", while "ssh\n" keeps its line feed. Both
                      // count as saved afterwards, though git got less text than the branch field
                      // was given.
                      m.setDefaultBranch(u" main "_s);
                      m.setSshCommand(u"ssh\n"_s);
                  },
                  {},
                  {u"set init.defaultBranch=main"_s, u"set core.sshCommand=ssh\n"_s},
                  std::nullopt,
                  false,
                  u""_s,
                  {u"op=settings.gitConfig.defaultBranch.set empty=false"_s, u"op=settings.gitConfig.sshCommand.set"_s,
                   u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitConfig.defaultBranch.set {empty=false}"_s, u"settings.gitConfig.sshCommand.set"_s,
                   u"settings.gitBinary.changed {path.kind=custom}"_s}},
        ApplyCase{"tabInsideTheBranchPasses",
                  [](GitSettingsViewModel &m) { m.setDefaultBranch(u"a\tb"_s); },
                  {},
                  {u"set init.defaultBranch=a\tb"_s},
                  std::nullopt,
                  false,
                  u""_s,
                  {u"op=settings.gitConfig.defaultBranch.set empty=false"_s,
                   u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitConfig.defaultBranch.set {empty=false}"_s,
                   u"settings.gitBinary.changed {path.kind=custom}"_s}},
        // Loaded values that were not edited are not written again.
        ApplyCase{"onlyTheEditedKeyIsWritten",
                  [](GitSettingsViewModel &m) {
                      // The load belongs to the edit step, so its five reads stand in front of the
                      // single write in the expected calls.
                      QCoro::waitFor(m.load());
                      m.setUserEmail(u"new@example.org"_s);
                  },
                  [](FakeGitConfig &c) {
                      // All five keys have a value, so writing back any key that was not edited
                      // would show up as an extra set.
                      c.setValue(u"user.name"_s, u"Ann"_s);
                      c.setValue(u"user.email"_s, u"ann@example.org"_s);
                      c.setValue(u"init.defaultBranch"_s, u"trunk"_s);
                      c.setValue(u"core.sshCommand"_s, u"ssh -i k"_s);
                      c.setValue(u"core.excludesfile"_s, u"~/.ignore"_s);
                  },
                  {u"get user.name"_s, u"get user.email"_s, u"get init.defaultBranch"_s, u"get core.sshCommand"_s,
                   u"get core.excludesfile"_s, u"set user.email=new@example.org"_s},
                  std::nullopt,
                  false,
                  u""_s,
                  {u"op=settings.gitConfig.userEmail.set"_s, u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitConfig.userEmail.set"_s, u"settings.gitBinary.changed {path.kind=custom}"_s}},
        // Nothing edited: only the executable choice is stored again.
        ApplyCase{"noEditsWriteNoKey",
                  [](GitSettingsViewModel &m) { QCoro::waitFor(m.load()); },
                  [](FakeGitConfig &c) { c.setValue(u"user.name"_s, u"Ann"_s); },
                  {u"get user.name"_s, u"get user.email"_s, u"get init.defaultBranch"_s, u"get core.sshCommand"_s,
                   u"get core.excludesfile"_s},
                  std::nullopt,
                  false,
                  u""_s,
                  {u"op=settings.gitBinary.changed path.kind=custom"_s},
                  {u"settings.gitBinary.changed {path.kind=custom}"_s}}));

struct KindCase
{
    QString path;
    // Expected path.kind in the log line and in the usage signal alike. It is reported even for a
    // path that is neither stored nor handed over.
    QString kind;
    // What the stored value and the runner get; absent: neither is touched.
    std::optional<QString> switchedTo;

    friend void PrintTo(const KindCase &row, std::ostream *os) { *os << '"' << row.path.toStdString() << '"'; }
};

class GitSettingsApplyExecutable : public GitSettingsTest, public testing::WithParamInterface<KindCase> {};

TEST_P(GitSettingsApplyExecutable, StoresSwitchesAndReportsTheKind)
{
    const KindCase &row = GetParam();
    // An earlier stored path makes it visible when apply() leaves the preference alone: rows
    // without switchedTo must still find "/before/git" afterwards.
    preferences.setValue(u"gitBinaryPath"_s, u"/before/git"_s);
    auto model = makeModel();
    model->setSelectedBinaryPath(row.path);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(storedBinaryPath(), row.switchedTo ? *row.switchedTo : u"/before/git"_s);
    // An empty path is handed to the runner as no path at all, which SwitchRecordingExecutor
    // writes down as "<discovery>". A row without switchedTo expects no switch whatsoever.
    const QStringList expectedSwitches =
        row.switchedTo ? QStringList{row.switchedTo->isEmpty() ? u"<discovery>"_s : *row.switchedTo} : QStringList();
    EXPECT_EQ(executor->switches(), expectedSwitches);
    // The switch has to be made away from the GUI thread; the recorder notes the thread of each
    // call.
    EXPECT_FALSE(executor->ranOnGuiThread());
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::info).constLast(), u"op=settings.gitBinary.changed path.kind="_s + row.kind);
    EXPECT_EQ(signals_->receivedSignals().constLast().parameters, (QMap<QString, QString>{{u"path.kind"_s, row.kind}}));
    // This also holds for the rows whose path was not stored: the selection no longer counts as an
    // edit after the apply.
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// The kind depends on the exact spelling of the path: "/usr/bin/git" is system, while
// "/USR/BIN/GIT" is custom. Two different places count as homebrew, and whatever matches none of
// the three known paths is custom.
INSTANTIATE_TEST_SUITE_P(Rows, GitSettingsApplyExecutable,
                         testing::Values(KindCase{u"/usr/bin/git"_s, u"system"_s, u"/usr/bin/git"_s},
                                         KindCase{u"/opt/homebrew/bin/git"_s, u"homebrew"_s, u"/opt/homebrew/bin/git"_s},
                                         KindCase{u"/usr/local/bin/git"_s, u"homebrew"_s, u"/usr/local/bin/git"_s},
                                         KindCase{u"/USR/BIN/GIT"_s, u"custom"_s, u"/USR/BIN/GIT"_s},
                                         KindCase{u"/opt/x/git"_s, u"custom"_s, u"/opt/x/git"_s},
                                         KindCase{u""_s, u"custom"_s, u""_s},
                                         // The Git tab's marker while a picked file is probed, and
                                         // any other relative text, is never stored.
                                         KindCase{u"__custom__"_s, u"custom"_s, std::nullopt},
                                         KindCase{u"bin/git"_s, u"custom"_s, std::nullopt}));

// The runner's exception does not get out of apply(). The switch is tried once, the new path is in
// the preferences all the same, and the user sees neither an error nor a leftover change.
TEST_F(GitSettingsTest, ARunnerThatRefusesThePathLeavesTheStoredChoice)
{
    executor->refuse();
    auto model = makeModel();
    model->setSelectedBinaryPath(u"/opt/x/git"_s);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(executor->switches(), QStringList{u"/opt/x/git"_s});
    EXPECT_EQ(storedBinaryPath(), u"/opt/x/git"_s);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::error), QStringList());
}

// The runner is an optional argument of the constructor. Without one there is nothing to switch,
// and apply() only stores the path.
TEST_F(GitSettingsTest, WithoutARunnerTheChoiceIsStillStored)
{
    GitSettingsViewModel model(config, prober, preferences);
    model.setSelectedBinaryPath(u"/opt/x/git"_s);
    QCoro::waitFor(model.apply());
    EXPECT_EQ(storedBinaryPath(), u"/opt/x/git"_s);
    EXPECT_FALSE(model.hasChanges());
}

// The values are taken when Apply is pressed: an edit made while it writes is neither written nor
// counted as saved, so it stays an edit for the next Apply.
TEST_F(GitSettingsTest, AnEditMadeWhileApplyWritesStaysAnEdit)
{
    // Two gates put the edit in the middle of the write: reachedName tells the test that the first
    // set has begun, and release holds that set until the edits are made. The test thread blocks
    // on the first gate, so the config call has to run on another thread.
    Gate reachedName;
    Gate release;
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &call) {
        // Only the set of "Ann" waits. The later set of "Bob" and the other keys pass straight
        // through.
        if (call.key == u"user.name"_s && call.operation == Operation::set && call.value == u"Ann"_s) {
            reachedName.open();
            wait.wait();
        }
    });
    auto model = makeModel();
    model->setUserName(u"Ann"_s);
    model->setDefaultBranch(u"main"_s);
    auto applying = model->apply();
    ASSERT_TRUE(reachedName.waitOpened());
    model->setUserName(u"Bob"_s);
    model->setSshCommand(u"ssh -v"_s);
    release.open();
    QCoro::waitFor(applying);

    // The branch is written after the edits were made, yet "ssh -v" is not: apply() works from the
    // values it took at its start.
    EXPECT_EQ(config->callTexts(), (QStringList{u"set user.name=Ann"_s, u"set init.defaultBranch=main"_s}));
    // The snapshot takes the written "Ann", not the "Bob" now in the field. Taking the field
    // instead would hide the edit, and the next apply() would never write it.
    EXPECT_EQ(model->original().userName, u"Ann"_s);
    EXPECT_EQ(model->original().defaultBranch, u"main"_s);
    EXPECT_EQ(model->original().sshCommand, QString());
    EXPECT_TRUE(model->hasChanges());

    config->clearCalls();
    QCoro::waitFor(model->apply());
    EXPECT_EQ(config->callTexts(), (QStringList{u"set user.name=Bob"_s, u"set core.sshCommand=ssh -v"_s}));
    EXPECT_FALSE(model->hasChanges());
}

// A refused default branch is no saved one: the text stays, and so does the change.
TEST_F(GitSettingsTest, ARefusedDefaultBranchStaysUnsaved)
{
    config->setValue(u"init.defaultBranch"_s, u"main"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    model->setDefaultBranch(u"my branch"_s);
    model->setUserName(u"Ann"_s);
    // Created after the edits, so it counts only what apply() causes. The refused branch keeps
    // hasChanges() true from beginning to end, hence no signal.
    QSignalSpy hasChangesSpy(model.get(), &GitSettingsViewModel::hasChangesChanged);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(model->errorMessage(), u"Branch name must not contain spaces."_s);
    EXPECT_EQ(model->defaultBranch(), u"my branch"_s);
    // The snapshot moves on key by key: the name becomes "Ann" because it was written, while the
    // branch stays at "main", the value git still has.
    EXPECT_EQ(model->original().defaultBranch, u"main"_s);
    EXPECT_EQ(model->original().userName, u"Ann"_s);
    EXPECT_TRUE(model->hasChanges());
    EXPECT_EQ(hasChangesSpy.count(), 0);
    EXPECT_EQ(config->value(u"init.defaultBranch"_s), u"main"_s);
    EXPECT_EQ(config->value(u"user.name"_s), u"Ann"_s);

    // Cancel brings back what git holds; the written name stays.
    model->revert();
    EXPECT_EQ(model->defaultBranch(), u"main"_s);
    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_FALSE(model->hasChanges());
}

// Keys written before a failed write are saved: Cancel afterwards shows what git holds.
TEST_F(GitSettingsTest, KeysWrittenBeforeAFailedWriteCountAsSaved)
{
    // user.name is written before core.sshCommand, so git already holds "Ann" when the failure
    // comes. If the snapshot moved on only after a complete apply, revert() would show an empty
    // name that git no longer has.
    config->fail(Operation::set, u"core.sshCommand"_s, lockError());
    auto model = makeModel();
    QCoro::waitFor(model->load());
    model->setUserName(u"Ann"_s);
    model->setSshCommand(u"ssh -v"_s);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(model->errorMessage(), lockError().errorDescription());
    EXPECT_EQ(model->original().userName, u"Ann"_s);
    EXPECT_EQ(model->original().sshCommand, QString());
    EXPECT_TRUE(model->hasChanges());
    model->revert();
    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_EQ(model->sshCommand(), QString());
}

// Even an apply() without edits drops the old message, so what stands there afterwards comes from
// the latest attempt.
TEST_F(GitSettingsTest, ApplyClearsTheLastError)
{
    auto model = makeModel();
    model->setErrorMessage(u"earlier"_s);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// --- Reverting

TEST_F(GitSettingsTest, RevertRestoresTheSavedValuesAndKeepsAPickedExecutableListed)
{
    config->setValue(u"user.name"_s, u"Ann"_s);
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    prober->setVersion(u"/opt/x/git"_s, u"2.45.0"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    // Cleared here so that the check at the end shows that neither picking a git nor reverting
    // calls the config service.
    config->clearCalls();

    model->setUserName(u"Bob"_s);
    model->setGlobalExcludes(u"~/.ignore"_s);
    QCoro::waitFor(model->selectCustomBinary(u"/opt/x/git"_s));
    model->setErrorMessage(u"earlier"_s);
    ASSERT_TRUE(model->hasChanges());

    model->revert();

    EXPECT_EQ(model->userName(), u"Ann"_s);
    EXPECT_EQ(model->globalExcludes(), QString());
    EXPECT_EQ(model->selectedBinaryPath(), u"/usr/bin/git"_s);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_FALSE(model->hasChanges());
    // revert() takes back the selection but not the list: the git picked by hand stays as the
    // second entry and can be chosen again.
    ASSERT_EQ(model->availableBinaries().size(), 2);
    EXPECT_TRUE(model->availableBinaries().at(1).isCustom);
    EXPECT_TRUE(config->calls().isEmpty());
    // The pick was never applied, so there is neither a stored path nor a switch of the runner to
    // undo.
    EXPECT_EQ(storedBinaryPath(), std::nullopt);
    EXPECT_TRUE(executor->switches().isEmpty());
}

TEST_F(GitSettingsTest, AnEditChangedBackIsNoChange)
{
    auto model = makeModel();
    QSignalSpy spy(model.get(), &GitSettingsViewModel::hasChangesChanged);
    model->setUserEmail(u"a@b"_s);
    EXPECT_TRUE(model->hasChanges());
    model->setUserEmail(QString());
    EXPECT_FALSE(model->hasChanges());
    // One signal when the email first differs and one when it matches again. hasChanges() compares
    // values and does not remember that an edit took place.
    EXPECT_EQ(spy.count(), 2);
}

// --- Discovering executables

struct DiscoveryCase
{
    const char *name;
    // Candidates that answer, with their versions.
    QList<std::pair<QString, QString>> working;
    // Stored before the model is constructed, so the model begins with it as its selection.
    std::optional<QString> stored;
    // Set on the model before the load (after construction).
    std::optional<QString> selectedBefore;
    QStringList listedPaths;
    QString selected;

    friend void PrintTo(const DiscoveryCase &row, std::ostream *os) { *os << row.name; }
};

class GitSettingsDiscovery : public GitSettingsTest, public testing::WithParamInterface<DiscoveryCase> {};

TEST_P(GitSettingsDiscovery, ListsWorkingCandidatesAndSettlesTheSelection)
{
    const DiscoveryCase &row = GetParam();
    for (const auto &[path, version] : row.working)
        prober->setVersion(path, version);
    if (row.stored)
        preferences.setValue(u"gitBinaryPath"_s, *row.stored);
    auto model = makeModel();
    if (row.selectedBefore)
        model->setSelectedBinaryPath(*row.selectedBefore);

    QCoro::waitFor(model->loadBinaries());

    // The candidates are probed in their order and nothing else is: a stored or selected path
    // outside the list, such as "/opt/x/git", stays selected without being tried.
    EXPECT_EQ(prober->probedPaths(), GitSettingsViewModel::candidateBinaryPaths());
    QStringList listed;
    for (const GitBinaryEntry &entry : model->availableBinaries()) {
        listed.append(entry.path);
        EXPECT_FALSE(entry.isCustom);
    }
    EXPECT_EQ(listed, row.listedPaths);
    EXPECT_EQ(model->selectedBinaryPath(), row.selected);
    // Discovery alone logs nothing and reports nothing; the info line seen in the load tests comes
    // from load().
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_TRUE(signals_->receivedSignals().isEmpty());
}

// The rows spell out who wins. A stored path comes first, even over another selection made before
// the load and even when it does not answer. Next comes a selection that is not empty, and last
// the first candidate that answers. In "candidatesInTheirOrder" the homebrew git with 2.44.0 is
// chosen over the local one with 2.45.0, because the place in the list decides and not the
// version.
INSTANTIATE_TEST_SUITE_P(
    Rows, GitSettingsDiscovery,
    testing::Values(
        DiscoveryCase{"systemOnlyIsSelected", {{u"/usr/bin/git"_s, u"2.39.2"_s}}, std::nullopt, std::nullopt,
                      {u"/usr/bin/git"_s}, u"/usr/bin/git"_s},
        DiscoveryCase{"storedCandidateWins",
                      {{u"/usr/bin/git"_s, u"2.39.2"_s}, {u"/usr/local/bin/git"_s, u"2.45.0"_s}},
                      u"/usr/local/bin/git"_s, u"/usr/bin/git"_s,
                      {u"/usr/bin/git"_s, u"/usr/local/bin/git"_s}, u"/usr/local/bin/git"_s},
        DiscoveryCase{"storedPathThatIsNoCandidateStays", {{u"/usr/bin/git"_s, u"2.39.2"_s}}, u"/opt/x/git"_s,
                      std::nullopt, {u"/usr/bin/git"_s}, u"/opt/x/git"_s},
        // Stored but no longer answering: the selection is not moved to another git.
        DiscoveryCase{"storedCandidateThatFailsStays", {{u"/usr/bin/git"_s, u"2.39.2"_s}},
                      u"/usr/local/bin/git"_s, std::nullopt, {u"/usr/bin/git"_s}, u"/usr/local/bin/git"_s},
        DiscoveryCase{"nothingWorksKeepsEmpty", {}, std::nullopt, std::nullopt, {}, u""_s},
        DiscoveryCase{"aSelectionThatIsNotEmptyStays", {{u"/usr/bin/git"_s, u"2.39.2"_s}}, std::nullopt,
                      u"/home/me/git"_s, {u"/usr/bin/git"_s}, u"/home/me/git"_s},
        DiscoveryCase{"candidatesInTheirOrder",
                      {{u"/usr/local/bin/git"_s, u"2.45.0"_s}, {u"/opt/homebrew/bin/git"_s, u"2.44.0"_s}},
                      std::nullopt, std::nullopt, {u"/opt/homebrew/bin/git"_s, u"/usr/local/bin/git"_s},
                      u"/opt/homebrew/bin/git"_s}));

struct MissingCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char *name;
    // Stored as the executable; "<file>" is a file made in the test's folder.
    QString stored;
    bool missing;

    friend void PrintTo(const MissingCase &row, std::ostream *os) { *os << row.name; }
};

class GitSettingsMissingExecutable : public GitSettingsTest, public testing::WithParamInterface<MissingCase> {};

// Only a selected path with nothing there is missing; it is named in the words a run of it gives.
TEST_P(GitSettingsMissingExecutable, IsNamedWithWhatARunOfItSays)
{
    QString stored = GetParam().stored;
    // The folder differs for each test, so the row can only carry a marker that is replaced by the
    // real path here. An empty file is enough, since what counts is that something exists at the
    // path.
    if (stored == u"<file>"_s) {
        stored = folder.filePath(u"git"_s);
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A working git is on offer, so the test also shows that load() does not move the selection
    // away from a stored path that is gone.
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    preferences.setValue(u"gitBinaryPath"_s, stored);
    auto model = makeModel();
    QSignalSpy changed(model.get(), &GitSettingsViewModel::missingBinaryPathChanged);

    QCoro::waitFor(model->load());

    // With nothing stored there is no path to compare with, because load() chooses a git by
    // itself.
    if (!stored.isEmpty()) {
        EXPECT_EQ(model->selectedBinaryPath(), stored);
    }
    if (!GetParam().missing) {
        EXPECT_EQ(model->missingBinaryPath(), std::nullopt);
        EXPECT_EQ(model->missingBinaryText(), std::nullopt);
        EXPECT_EQ(changed.count(), 0);
        return;
    }
    EXPECT_EQ(model->missingBinaryPath(), stored);
    EXPECT_EQ(changed.count(), 1);
    // The very words of a failed run, which the error toasts show.
    SubprocessExecutor runner(std::nullopt, preferences);
    // Stays absent if the run does not throw, and the assertion after the try block then stops the
    // test.
    std::optional<QString> ranWith;
    try {
        runner.gitVersion();
    } catch (const ProcessLaunchError &error) {
        ranWith = error.errorDescription();
    }
    ASSERT_TRUE(ranWith.has_value());
    EXPECT_EQ(model->missingBinaryText(), ranWith);
    EXPECT_TRUE(ranWith->contains(u"was not found: "_s + stored)) << ranWith->toStdString();

    // Another choice is no longer missing; choosing the path again is.
    model->setSelectedBinaryPath(u"/usr/bin/git"_s);
    EXPECT_EQ(model->missingBinaryPath(), std::nullopt);
    EXPECT_EQ(model->missingBinaryText(), std::nullopt);
    model->setSelectedBinaryPath(stored);
    EXPECT_EQ(model->missingBinaryPath(), stored);
    // One signal for the load, one for moving to another git and one for coming back.
    EXPECT_EQ(changed.count(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GitSettingsMissingExecutable,
    testing::Values(MissingCase{"removedAfterItWasChosen", u"/opt/gone/bin/git"_s, true},
                    MissingCase{"aFileThatIsNoCandidate", u"<file>"_s, false},
                    MissingCase{"aListedCandidate", u"/usr/bin/git"_s, false},
                    MissingCase{"nothingStored", u""_s, false}),
    [](const testing::TestParamInfo<MissingCase> &info) { return std::string(info.param.name); });

TEST_F(GitSettingsTest, DiscoveredEntriesCarryVersionLabelAndFreshIdentities)
{
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    auto model = makeModel();
    QCoro::waitFor(model->loadBinaries());
    // value(0) yields a default entry when the list is empty, so a failed discovery shows up in
    // the comparisons below instead of as an access out of range.
    const GitBinaryEntry first = model->availableBinaries().value(0);
    QCoro::waitFor(model->loadBinaries());
    const GitBinaryEntry second = model->availableBinaries().value(0);

    EXPECT_EQ(first.version, u"2.39.2"_s);
    EXPECT_EQ(first.label, u"/usr/bin/git (2.39.2)"_s);
    // Each discovery makes new entries with new ids, even for the same path. An id kept from
    // before a reload finds nothing afterwards; the path is what lasts.
    EXPECT_NE(first.id, second.id);
}

TEST_F(GitSettingsTest, DiscoveryDropsEntriesPickedByHand)
{
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    prober->setVersion(u"/opt/x/git"_s, u"2.45.0"_s);
    auto model = makeModel();
    QCoro::waitFor(model->selectCustomBinary(u"/opt/x/git"_s));
    // Discovery builds the list anew from what it probes, so the entry picked by hand is dropped.
    // Its path stays selected, now without an entry of its own.
    QCoro::waitFor(model->loadBinaries());
    ASSERT_EQ(model->availableBinaries().size(), 1);
    EXPECT_EQ(model->availableBinaries().at(0).path, u"/usr/bin/git"_s);
    EXPECT_EQ(model->selectedBinaryPath(), u"/opt/x/git"_s);
}

// --- The git in use when nothing is stored

struct InUseCase
{
    const char *name;
    // What the runner runs now, found by itself.
    QString inUse;
    QList<std::pair<QString, QString>> working;
    std::optional<QString> stored;
    QStringList listedPaths;
    QString selected;
    // After an Apply that leaves the git choice alone.
    std::optional<QString> storedAfter;
    // Empty where apply() must leave the runner alone, which is the case when the selected git was
    // only found and not chosen.
    QStringList switchesAfter;

    friend void PrintTo(const InUseCase &row, std::ostream *os) { *os << row.name; }
};

class GitSettingsInUse : public GitSettingsTest, public testing::WithParamInterface<InUseCase> {};

// The tab shows the git every command runs, and OK after another edit keeps the runner on it.
TEST_P(GitSettingsInUse, IsSelectedAndKeptByApply)
{
    const InUseCase &row = GetParam();
    // The qualified call goes past the recording override, so the starting state of the runner
    // does not appear among the switches.
    executor->FakeGitExecutor::setGitPath(row.inUse);
    for (const auto &[path, version] : row.working)
        prober->setVersion(path, version);
    if (row.stored)
        preferences.setValue(u"gitBinaryPath"_s, *row.stored);
    auto model = makeModel();

    QCoro::waitFor(model->load());

    QStringList listed;
    for (const GitBinaryEntry &entry : model->availableBinaries()) {
        listed.append(entry.path);
        // A git found by the runner is not marked as picked by hand, even when it lies outside the
        // usual places.
        EXPECT_FALSE(entry.isCustom);
    }
    EXPECT_EQ(listed, row.listedPaths);
    EXPECT_EQ(model->selectedBinaryPath(), row.selected);
    // Selecting the git in use is part of loading and goes into the snapshot, so opening the
    // settings does not create an edit.
    EXPECT_FALSE(model->hasChanges());

    // An unrelated edit gives apply() something to write while the git choice stays as it was
    // loaded.
    model->setUserName(u"Ann"_s);
    QCoro::waitFor(model->apply());

    EXPECT_EQ(storedBinaryPath(), row.storedAfter);
    EXPECT_EQ(executor->switches(), row.switchesAfter);
    EXPECT_EQ(executor->gitPath(), row.inUse);
    EXPECT_EQ(model->selectedBinaryPath(), row.selected);
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// The git in use is added after the candidates when it is not one of them: "/usr/bin/git" and then
// "/home/me/bin/git". When it is a candidate, as in "usrLocalBeforeUsrBin", it keeps its usual
// place and is listed once. In both cases it is selected, although "/usr/bin/git" answers as well
// and stands first.
INSTANTIATE_TEST_SUITE_P(
    Rows, GitSettingsInUse,
    testing::Values(
        // A git first on PATH, none of the usual places: listed as found, selected, never stored.
        InUseCase{"firstOnPath", u"/home/me/bin/git"_s,
                  {{u"/usr/bin/git"_s, u"2.39.5"_s}, {u"/home/me/bin/git"_s, u"2.45.0"_s}}, std::nullopt,
                  {u"/usr/bin/git"_s, u"/home/me/bin/git"_s}, u"/home/me/bin/git"_s, u""_s, {}},
        InUseCase{"usrLocalBeforeUsrBin", u"/usr/local/bin/git"_s,
                  {{u"/usr/bin/git"_s, u"2.39.5"_s}, {u"/usr/local/bin/git"_s, u"2.45.0"_s}}, std::nullopt,
                  {u"/usr/bin/git"_s, u"/usr/local/bin/git"_s}, u"/usr/local/bin/git"_s, u""_s, {}},
        InUseCase{"anEmptyStoredTextIsNothingStored", u"/home/me/bin/git"_s,
                  {{u"/usr/bin/git"_s, u"2.39.5"_s}, {u"/home/me/bin/git"_s, u"2.45.0"_s}}, u""_s,
                  {u"/usr/bin/git"_s, u"/home/me/bin/git"_s}, u"/home/me/bin/git"_s, u""_s, {}},
        // The git in use does not answer: the first that does is shown, and the runner is still
        // left to find git by itself.
        InUseCase{"inUseDoesNotAnswer", u"/home/me/bin/git"_s, {{u"/usr/bin/git"_s, u"2.39.5"_s}}, std::nullopt,
                  {u"/usr/bin/git"_s}, u"/usr/bin/git"_s, u""_s, {}},
        // A stored choice is the runner's git already; it is stored and handed over as before.
        InUseCase{"storedChoiceStays", u"/usr/bin/git"_s,
                  {{u"/usr/bin/git"_s, u"2.39.5"_s}, {u"/usr/local/bin/git"_s, u"2.45.0"_s}}, u"/usr/bin/git"_s,
                  {u"/usr/bin/git"_s, u"/usr/local/bin/git"_s}, u"/usr/bin/git"_s, u"/usr/bin/git"_s,
                  {u"/usr/bin/git"_s}}),
    [](const testing::TestParamInfo<InUseCase> &info) { return std::string(info.param.name); });

// Picking a git, also the one in use after another was stored, stores it and hands it over.
TEST_F(GitSettingsTest, APickedGitIsStoredEvenWhenItIsTheOneFoundBefore)
{
    executor->FakeGitExecutor::setGitPath(u"/home/me/bin/git"_s);
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.5"_s);
    prober->setVersion(u"/home/me/bin/git"_s, u"2.45.0"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());

    model->setSelectedBinaryPath(u"/usr/bin/git"_s);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(storedBinaryPath(), u"/usr/bin/git"_s);

    // This is the git that load() had found, but by now "/usr/bin/git" is stored. Treating the
    // pick as nothing chosen would lose the user's decision, so it has to be stored and handed
    // over like any other.
    model->setSelectedBinaryPath(u"/home/me/bin/git"_s);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(storedBinaryPath(), u"/home/me/bin/git"_s);
    EXPECT_EQ(executor->switches(), (QStringList{u"/usr/bin/git"_s, u"/home/me/bin/git"_s}));
}

// --- Picking an executable by hand

TEST_F(GitSettingsTest, APickedGitIsListedOnceAndSelectedWithoutBeingStored)
{
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    prober->setVersion(u"/opt/x/git"_s, u"2.45.0"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    model->setErrorMessage(u"earlier"_s);

    QCoro::waitFor(model->selectCustomBinary(u"/opt/x/git"_s));
    // Picking the same file again adds no second entry, but it is reported again, which makes
    // three reports for the three picks.
    QCoro::waitFor(model->selectCustomBinary(u"/opt/x/git"_s));
    // Discovered already: selected, not listed again, still reported as picked by hand.
    QCoro::waitFor(model->selectCustomBinary(u"/usr/bin/git"_s));

    ASSERT_EQ(model->availableBinaries().size(), 2);
    const GitBinaryEntry custom = model->availableBinaries().at(1);
    EXPECT_EQ(custom.path, u"/opt/x/git"_s);
    EXPECT_EQ(custom.label, u"/opt/x/git (2.45.0)"_s);
    EXPECT_TRUE(custom.isCustom);
    EXPECT_EQ(model->selectedBinaryPath(), u"/usr/bin/git"_s);
    EXPECT_EQ(model->errorMessage(), u"earlier"_s);
    // A pick by hand is reported as custom whatever the path is, even for "/usr/bin/git", which
    // apply() would report as system.
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::info),
              QStringList(3, u"op=settings.gitBinary.changed path.kind=custom"_s));
    EXPECT_EQ(usageSignalTexts(*signals_), QStringList(3, u"settings.gitBinary.changed {path.kind=custom}"_s));
    // Picking only selects. Storing the path and switching the runner are left to apply().
    EXPECT_EQ(storedBinaryPath(), std::nullopt);
    EXPECT_TRUE(executor->switches().isEmpty());

    // The path is already listed from the earlier pick, so this pick only selects it. It differs
    // from the "/usr/bin/git" of the snapshot and therefore counts as a change.
    model->setSelectedBinaryPath(QString());
    QCoro::waitFor(model->selectCustomBinary(u"/opt/x/git"_s));
    EXPECT_TRUE(model->hasChanges());
}

TEST_F(GitSettingsTest, AFileThatIsNoGitChangesNothingButTheError)
{
    prober->setVersion(u"/usr/bin/git"_s, u"2.39.2"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    const QList<GitBinaryEntry> before = model->availableBinaries();

    // The prober was given no version for this path, so the probe fails and the file is turned
    // down.
    QCoro::waitFor(model->selectCustomBinary(u"/home/me/notes.txt"_s));

    EXPECT_EQ(model->errorMessage(), u"'/home/me/notes.txt' is not a valid git executable."_s);
    EXPECT_EQ(model->availableBinaries(), before);
    EXPECT_EQ(model->selectedBinaryPath(), u"/usr/bin/git"_s);
    // The log and the usage signal give only the reason; the name of the file appears in the
    // user's message alone.
    EXPECT_EQ(log.lines(u"git"_s, Log::Level::error),
              QStringList{u"op=settings.gitBinary.changed reason=probe-failed"_s});
    EXPECT_EQ(usageSignalTexts(*signals_),
              QStringList{u"settings.gitBinary {phase=changed, reason=probe-failed, result=error}"_s});
    EXPECT_FALSE(model->hasChanges());
}

// --- The model outlived by its work

TEST_F(GitSettingsTest, AModelClosedDuringLoadIsNotTouchedAfterwards)
{
    Gate reached;
    Gate release;
    // Holds the first read until the test lets it go, so the load is certain to be unfinished when
    // the model is destroyed.
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &) {
        reached.open();
        wait.wait();
    });
    auto model = makeModel();
    auto loading = model->load();
    ASSERT_TRUE(reached.waitOpened());
    // The order matters: the model goes first and the read is released second, so the rest of the
    // load resumes when there is no model left. The task in loading still has to finish, or the
    // wait below would never return.
    model.reset();
    release.open();
    QCoro::waitFor(loading);

    // The load ends after the read that was under way: the other four keys are not asked for and
    // no executable is probed.
    EXPECT_EQ(config->calls().size(), 1);
    EXPECT_TRUE(prober->probedPaths().isEmpty());
}

// --- Against real git

TEST(GitSettingsWithGit, AppliedValuesReadBackTrimmed)
{
    // Declared first, so the separate global configuration is in place before git runs and lasts
    // until the executor and the models are gone.
    IsolatedGlobalGitConfig global;
    Preferences preferences(global.folder() + u"/Tovik.ini"_s);
    auto executor = std::make_shared<SubprocessExecutor>(std::nullopt, preferences);
    auto config = std::make_shared<NativeGitConfigService>(executor);
    GitSettingsViewModel model(config, std::make_shared<FakeGitBinaryProber>(), preferences, executor);
    model.setUserName(u" Ann "_s);
    // The tab and the space around the text are trimmed before git gets it, so "\ttrunk " reads
    // back as "trunk".
    model.setDefaultBranch(u"\ttrunk "_s);
    QCoro::waitFor(model.apply());
    ASSERT_EQ(model.errorMessage(), std::nullopt);

    // A second model knows nothing of the first one's fields, so what it shows must have come from
    // git's own configuration.
    GitSettingsViewModel reread(config, std::make_shared<FakeGitBinaryProber>(), preferences, executor);
    QCoro::waitFor(reread.load());
    EXPECT_EQ(reread.userName(), u"Ann"_s);
    EXPECT_EQ(reread.defaultBranch(), u"trunk"_s);
    EXPECT_EQ(reread.userEmail(), QString());
    EXPECT_EQ(reread.errorMessage(), std::nullopt);
}

// A git of the user's own first on PATH: the settings show it and OK keeps every command on it,
// now and at the next start.
TEST(GitSettingsWithGit, TheGitFirstOnPathStaysInUse)
{
    IsolatedGlobalGitConfig global;
    Preferences preferences(global.folder() + u"/Tovik.ini"_s);
    // Has to be looked up before PATH is changed below. Afterwards the lookup would find the
    // wrapper, which would then have to run itself.
    const QString realGit = QStandardPaths::findExecutable(u"git"_s);
    ASSERT_FALSE(realGit.isEmpty());
    ScriptFolder scripts;
    // The wrapper adds its arguments as one line to runs.log and then becomes the real git with
    // the same arguments. Commands work as usual, and the log proves which git was run.
    const QString wrapper = scripts.write(
        u"git"_s, "echo \"$*\" >> " + scripts.shellPath(u"runs.log"_s) + "\nexec " + realGit.toUtf8() + " \"$@\"\n");
    ScopedEnvironmentVariable path("PATH", QFileInfo(wrapper).absolutePath().toUtf8() + ':' + qgetenv("PATH"));
    // No usual place holds a git of its own: the runner asks the lookup on PATH.
    SubprocessExecutor::Options options;
    options.candidates = {};
    auto executor = std::make_shared<SubprocessExecutor>(std::nullopt, preferences, options);
    // The rest of the test makes sense only if the runner really found the wrapper through PATH.
    ASSERT_EQ(executor->gitPath(), wrapper);
    auto config = std::make_shared<NativeGitConfigService>(executor);
    GitSettingsViewModel model(config, std::make_shared<ProcessGitBinaryProber>(), preferences, executor);

    QCoro::waitFor(model.load());
    ASSERT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.selectedBinaryPath(), wrapper);
    const auto entry = std::find_if(model.availableBinaries().cbegin(), model.availableBinaries().cend(),
                                    [&](const GitBinaryEntry &e) { return e.path == wrapper; });
    ASSERT_NE(entry, model.availableBinaries().cend());
    EXPECT_FALSE(entry->isCustom);
    // The label carries the version that the wrapper passed on from the real git, so this expects
    // a git of major version 2.
    EXPECT_TRUE(entry->label.startsWith(wrapper + u" (2."_s)) << entry->label.toStdString();

    QFile runs(scripts.path(u"runs.log"_s));
    // load() has already run the wrapper, so the present size of the log marks where the runs of
    // apply() begin.
    const qint64 runsBeforeApply = runs.size();
    model.setUserName(u"Ann"_s);
    QCoro::waitFor(model.apply());
    ASSERT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(executor->gitPath(), wrapper);
    // An absent and an empty value both mean that no git was chosen, and either is accepted.
    EXPECT_EQ(preferences.string(u"gitBinaryPath"_s).value_or(QString()), QString());
    // A new executor on the same preferences does what the next start of the program would do. It
    // must arrive at the wrapper again by its own search.
    SubprocessExecutor nextStart(std::nullopt, preferences, options);
    EXPECT_EQ(nextStart.gitPath(), wrapper);

    // The name was written by the wrapper.
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    // Skips the lines of the load, so the name can only be found if apply() itself went through
    // the wrapper.
    ASSERT_TRUE(runs.seek(runsBeforeApply));
    EXPECT_TRUE(runs.readAll().contains("user.name Ann"));
}

// Reads one key through a failing path and everything else through real git.
class OneReadFails : public GitConfigProtocol
{
public:
    OneReadFails(std::shared_ptr<GitConfigProtocol> inner, QString failingKey)
        : m_inner(std::move(inner)), m_failingKey(std::move(failingKey))
    {
    }
    // The error is put into the returned future instead of being thrown, so the model meets it
    // when it awaits the read. The key fails in every scope.
    QFuture<std::optional<QString>> get(const QString &key, GitConfigScope scope,
                                        const std::optional<RepoEntry> &repo) override
    {
        if (key == m_failingKey)
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(std::make_exception_ptr(lockError()));
        return m_inner->get(key, scope, repo);
    }
    // Writes are passed on even for the failing key. Should the model write that key after all,
    // the change would reach the file and the byte comparison would catch it.
    QFuture<void> set(const QString &key, const QString &value, GitConfigScope scope,
                      const std::optional<RepoEntry> &repo) override
    {
        return m_inner->set(key, value, scope, repo);
    }
    QFuture<void> unset(const QString &key, GitConfigScope scope, const std::optional<RepoEntry> &repo) override
    {
        return m_inner->unset(key, scope, repo);
    }

private:
    std::shared_ptr<GitConfigProtocol> m_inner;
    QString m_failingKey;
};

// A file that cannot be opened gives the same result as an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parameter is the key whose read fails. The objects on real git are made in the test itself,
// so the shared fixture with its fakes is not used.
class GitSettingsFailedRead : public testing::TestWithParam<const char *> {};

// The user's global configuration survives a key that could not be read: OK changes the one
// edited key and nothing else, byte for byte.
TEST_P(GitSettingsFailedRead, OkChangesOnlyTheEditedKey)
{
    IsolatedGlobalGitConfig global;
    QFile seed(global.path());
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // All five keys have a value, so whichever one cannot be read has something to lose if the
    // model wrote its empty field back.
    seed.write("[user]\n\tname = Ann Old\n\temail = ann@example.org\n[init]\n\tdefaultBranch = trunk\n"
               "[core]\n\tsshCommand = ssh -i ~/.ssh/work\n\texcludesfile = ~/.gitignore_global\n");
    // Closing writes out the buffered text, which must be on disk before the file is read back and
    // before git opens it.
    seed.close();
    const QByteArray before = fileBytes(global.path());

    Preferences preferences(global.folder() + u"/Tovik.ini"_s);
    auto executor = std::make_shared<SubprocessExecutor>(std::nullopt, preferences);
    auto config = std::make_shared<OneReadFails>(std::make_shared<NativeGitConfigService>(executor),
                                                 QString::fromLatin1(GetParam()));
    GitSettingsViewModel model(config, std::make_shared<FakeGitBinaryProber>(), preferences, executor);
    QCoro::waitFor(model.load());
    // Makes sure that the read really failed; otherwise the test would pass without having tried
    // anything.
    ASSERT_TRUE(model.errorMessage().has_value());
    const bool nameReadable = !model.isUnavailable(u"user.name"_s);
    model.setUserName(u"Ann New"_s);
    QCoro::waitFor(model.apply());

    QByteArray expected = before;
    // When user.name itself cannot be read, the edit is not written and the file must stay as it
    // was. For the four other keys "Ann Old" becomes "Ann New" and every other byte remains.
    if (nameReadable)
        expected.replace("Ann Old", "Ann New");
    EXPECT_EQ(fileBytes(global.path()), expected);
}

// The position of the key decides how much goes unread: failing at "user.name" leaves all five
// keys unavailable, failing at "core.excludesfile" only that one.
INSTANTIATE_TEST_SUITE_P(Keys, GitSettingsFailedRead,
                         testing::Values("user.name", "user.email", "init.defaultBranch", "core.sshCommand",
                                         "core.excludesfile"));

} // namespace
