/*
 * Exercises the models behind the clone and initialise sheets, first with doubles for the git
 * service and then with real git in temporary folders. A test builds a model through the fixture,
 * fills its text fields, runs the coroutine to its end and checks the error, the calls that
 * reached the service, the opened paths, the log lines and the usage signals. The two sheets
 * differ in timing: after a clone the repository opens through the scheduler, so tests must
 * advance it by 100, while a created repository opens before create() ends. An empty clone takes a
 * side path, where a prompt comes first and initializeAndPush then writes, stages, commits and
 * pushes.
 */
#include "ViewModels/CloneSheetModel.h"
#include "ViewModels/InitSheetModel.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Preview/MockGitService.h"
#include "Services/GitThreadPool.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/GeneralSettingsViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"
#include "support/UsageSignalTexts.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the user's home folder, so that "~/new" becomes /home/ann/new on whatever machine
// the tests run.
const QString home = u"/home/ann"_s;

// A file that cannot be opened reads as empty bytes, the same as a file with no content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A clone that arrives with a commit.
class ClonesWithHistory : public MockGitService
{
public:
    QFuture<RepoEntry> cloneRepository(const QString &url, const QString &destination) override
    {
        clonedRepos.append({url, destination});
        RepoEntry entry;
        entry.path = destination;
        // The head hash tells the model that there is a commit; with the plain mock's answer it
        // shows the empty-repository prompt instead.
        entry.headHash = QString(40, u'a');
        return QtFuture::makeReadyFuture(entry);
    }
};

// A clone whose git names a URL with a password in its error.
class CloneFailsWithCredentials : public MockGitService
{
public:
    QFuture<RepoEntry> cloneRepository(const QString &, const QString &) override
    {
        // The error travels inside the future, so the model meets it when it awaits the result and
        // not at the call itself.
        return QtFuture::makeExceptionalFuture<RepoEntry>(GitServiceError::commandFailed(
            u"clone"_s, u"fatal: repository 'https://alice:tok@h/r.git/' not found"_s));
    }
};

class SheetModelTest : public testing::Test
{
protected:
    SheetModelTest()
    {
        // The analytics client is global state, set for each test and reset in the destructor.
        // Clearing the log afterwards lets tests compare whole lists of lines without anything
        // logged during set-up.
        initializeUsageAnalytics(u"tests"_s, usage);
        log.clear();
    }
    ~SheetModelTest() override { resetUsageAnalyticsForTesting(); }

    // The callback captures the fixture and not the model, so an opening that is still scheduled
    // can be recorded after the model has been destroyed. The service is passed by reference;
    // tests declare it before the model so that it is destroyed later.
    std::unique_ptr<CloneSheetModel> makeClone(GitServiceProtocol &service, const QString &homeFolder = home)
    {
        return std::make_unique<CloneSheetModel>(service, preferences, scheduler,
                                                 [this](const QString &path) { opened.append(path); }, homeFolder);
    }
    std::unique_ptr<InitSheetModel> makeInit(GitServiceProtocol &service, const QString &homeFolder = home)
    {
        return std::make_unique<InitSheetModel>(service, [this](const QString &path) { opened.append(path); },
                                                homeFolder);
    }

    QStringList signalTexts() const { return usageSignalTexts(*usage); }

    QTemporaryDir folder;
    // Needs the folder above to exist first, since its file lies there. Each test gets its own
    // file, so a preference set in one row does not reach the next.
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    ManualScheduler scheduler;
    MockGitService git;
    QStringList opened;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    RecordingLogSink log;
};

// --- The clone sheet's fields

TEST_F(SheetModelTest, AnAddressWithANameProposesAFolderInHomeReplacingWhatWasThere)
{
    auto model = makeClone(git);
    model->setDestinationPath(u"/chosen/by/browse"_s);
    // The blanks around the address and the .git ending are dropped, which leaves "widgets" under
    // /home/ann. The folder chosen a line earlier is overwritten.
    model->setUrlText(u"  https://example.org/team/widgets.git\t"_s);
    EXPECT_EQ(model->destinationPath(), u"/home/ann/widgets"_s);
    EXPECT_EQ(model->suggestedFolderName(), u"widgets"_s);

    // No name: the destination stays.
    model->setUrlText(u"https://example.org/.git"_s);
    EXPECT_EQ(model->destinationPath(), u"/home/ann/widgets"_s);
    // A blank address clears the suggested name but leaves the destination as it was.
    model->setUrlText(u"   "_s);
    EXPECT_EQ(model->destinationPath(), u"/home/ann/widgets"_s);
    EXPECT_EQ(model->suggestedFolderName(), QString());
}

struct EnableCase
{
    QString url;
    QString destination;
    bool canClone;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. It makes a failing row show its two fields.
void PrintTo(const EnableCase &row, std::ostream *os)
{
    *os << row.url.toStdString() << " -> " << row.destination.toStdString();
}

class CloneEnabling : public SheetModelTest, public testing::WithParamInterface<EnableCase> {};

TEST_P(CloneEnabling, NeedsBothFieldsWithMoreThanBlanks)
{
    auto model = makeClone(git);
    // The address goes first because setting it also proposes a destination. In the other order,
    // the row with the blank destination would end up with /home/ann/r and could be cloned.
    model->setUrlText(GetParam().url);
    model->setDestinationPath(GetParam().destination);
    EXPECT_EQ(model->canClone(), GetParam().canClone);
    EXPECT_TRUE(model->canCancel());
}

// Spaces and tabs count as blank but a newline does not, which is why the last row is enabled.
INSTANTIATE_TEST_SUITE_P(Rows, CloneEnabling,
                         testing::Values(EnableCase{u"https://h/r.git"_s, u"/tmp/r"_s, true},
                                         EnableCase{u" \t"_s, u"/tmp/r"_s, false},
                                         EnableCase{u"https://h/r.git"_s, u" \t "_s, false},
                                         EnableCase{QString(), QString(), false},
                                         EnableCase{u"\n"_s, u"\n"_s, true}));

// --- Cloning

TEST_F(SheetModelTest, AFailedCloneShowsTheErrorAndKeepsTheFields)
{
    git.shouldThrowOnClone = true;
    auto model = makeClone(git);
    model->setUrlText(u"https://example.org/team/widgets.git"_s);
    // No destination was set by hand; the address has already proposed /home/ann/widgets, which is
    // the full path that startClone needs.
    QCoro::waitFor(model->startClone());

    EXPECT_EQ(model->errorMessage(), std::optional(u"git clone failed: Clone failed"_s));
    EXPECT_FALSE(model->isCloning());
    // The fields survive the failure and the model is idle again, so the user can try once more
    // without typing.
    EXPECT_TRUE(model->canClone());
    EXPECT_EQ(model->urlText(), u"https://example.org/team/widgets.git"_s);
    EXPECT_EQ(model->destinationPath(), u"/home/ann/widgets"_s);
    EXPECT_EQ(log.lines(u"repo"_s),
              (QStringList{u"op=repo.clone.started"_s, u"op=clone.failed reason=git clone failed: Clone failed"_s}));
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.clone.started"_s, u"clone {phase=failed, result=error}"_s}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SheetModelTest, ACloneWithHistoryClosesTheSheetThenOpensAMomentLater)
{
    ClonesWithHistory service;
    auto model = makeClone(service);
    model->setUrlText(u" https://example.org/widgets.git "_s);
    model->setDestinationPath(u"  ~/src/widgets\t"_s);
    int closes = 0;
    QObject::connect(model.get(), &CloneSheetModel::closeRequested, [&] { ++closes; });

    // When this returns the sheet has asked to close, but the opening is still waiting in the
    // scheduler.
    QCoro::waitFor(model->startClone());

    ASSERT_EQ(service.clonedRepos.size(), 1);
    // Both fields reach the service trimmed, and the leading ~ has become the home folder.
    EXPECT_EQ(service.clonedRepos.first().url, u"https://example.org/widgets.git"_s);
    EXPECT_EQ(service.clonedRepos.first().destination, u"/home/ann/src/widgets"_s);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(opened.isEmpty());
    // The sheet (and its model) may go away before the repository opens.
    model.reset();
    // One step short of the delay and then the last one: nothing opens at 99, the repository opens
    // at 100.
    scheduler.advance(99);
    EXPECT_TRUE(opened.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(opened, QStringList{u"/home/ann/src/widgets"_s});
    EXPECT_EQ(log.lines(u"repo"_s), (QStringList{u"op=repo.clone.started"_s, u"op=repo.cloned"_s}));
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.clone.started"_s, u"repo.cloned"_s}));
}

// A clone from a remote that never answers: Cancel stops it and closes the sheet, with no error.
TEST_F(SheetModelTest, CancelWhileCloningStopsTheClone)
{
    FakeGitService service;
    // The call stays unanswered until the test ends it, so the model remains in its cloning state.
    service.hold(u"cloneRepository"_s);
    auto model = makeClone(service);
    model->setUrlText(u"https://example.org/widgets.git"_s);
    model->setDestinationPath(u"~/src/widgets"_s);
    int closes = 0;
    QObject::connect(model.get(), &CloneSheetModel::closeRequested, [&] { ++closes; });
    // The task is kept and not waited for, because the held call would keep the wait from ending.
    QCoro::Task<> cloning = model->startClone();
    // Lets the coroutine get as far as the held call before its state is checked.
    ManualScheduler::settle();
    ASSERT_TRUE(model->isCloning());
    EXPECT_TRUE(model->canCancel());

    model->cancel();
    // Cancelling reaches the service's future and closes the sheet at once; the coroutine itself
    // ends later, when the call is settled.
    EXPECT_TRUE(service.isCancelled(u"cloneRepository"_s, 0));
    EXPECT_EQ(closes, 1);
    // The runner settles the call once git has ended.
    service.fail(u"cloneRepository"_s, 0, OperationCancelledError());
    QCoro::waitFor(std::move(cloning));

    EXPECT_FALSE(model->isCloning());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    // Well past the delay of 100 after which a finished clone opens, so a scheduled opening would
    // show up here.
    scheduler.advance(1000);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SheetModelTest, AnErrorNamingAUrlWithCredentialsShowsItWithout)
{
    CloneFailsWithCredentials service;
    auto model = makeClone(service);
    model->setUrlText(u"https://alice:tok@h/r.git"_s);
    QCoro::waitFor(model->startClone());
    ASSERT_TRUE(model->errorMessage());
    // The name and password must go from the message, while the host and path checked next stay,
    // so that the user can still tell which remote failed.
    EXPECT_FALSE(model->errorMessage()->contains(u"alice:tok@"_s)) << model->errorMessage()->toStdString();
    EXPECT_TRUE(model->errorMessage()->contains(u"h/r.git"_s));
}

TEST_F(SheetModelTest, ARelativeDestinationIsRefusedBeforeAnythingRuns)
{
    auto model = makeClone(git);
    model->setUrlText(u"https://example.org/widgets.git"_s);
    model->setDestinationPath(u"widgets"_s);
    QCoro::waitFor(model->startClone());
    EXPECT_EQ(model->errorMessage(), std::optional(u"Enter a full path beginning with / or ~/."_s));
    EXPECT_TRUE(git.clonedRepos.isEmpty());
    EXPECT_FALSE(model->isCloning());
    // The path is checked before the started line and signal are sent, so a refused clone leaves
    // no trace in either.
    EXPECT_TRUE(log.lines(u"repo"_s).isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

TEST_F(SheetModelTest, CancelLogsSignalsAndCloses)
{
    auto model = makeClone(git);
    int closes = 0;
    QObject::connect(model.get(), &CloneSheetModel::closeRequested, [&] { ++closes; });
    // No clone is running here; cancelling still logs, signals and closes the sheet.
    model->cancel();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(log.lines(u"repo"_s), QStringList{u"op=clone.canceled"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"clone.canceled"_s});
}

// --- An empty clone

class EmptyCloneTest : public SheetModelTest
{
protected:
    // Clones into a real folder: the double answers as for an empty repository.
    void cloneEmpty()
    {
        // The real temporary folder serves as home, so the address proposes the "widgets" folder
        // inside it, the same path that clonePath() gives.
        model = makeClone(git, repoFolder.path());
        model->setUrlText(u"https://example.org/team/widgets.git"_s);
        // The mock creates nothing on disk, so the folder is made by hand for initializeAndPush to
        // write its file into.
        QDir(repoFolder.path()).mkdir(u"widgets"_s);
        QCoro::waitFor(model->startClone());
        ASSERT_TRUE(model->showEmptyRepoPrompt());
    }

    QString clonePath() const { return repoFolder.filePath(u"widgets"_s); }

    QTemporaryDir repoFolder;
    // As a member of the derived fixture it is destroyed before the service, preferences and
    // scheduler that it was given from the base.
    std::unique_ptr<CloneSheetModel> model;
};

TEST_F(EmptyCloneTest, OffersAFirstCommitAndOpensNothing)
{
    cloneEmpty();
    EXPECT_EQ(model->emptyRepoPath(), std::optional(clonePath()));
    EXPECT_FALSE(model->isCloning());
    EXPECT_EQ(model->emptyRepoPromptText(),
              u"This repository is empty. Tovik will create a README.md file, commit with \"Initialization\", and "
              u"push to the remote. You can change these in Settings → General."_s);
    // Only the start is logged: the finished line belongs to a clone that has history.
    EXPECT_EQ(log.lines(u"repo"_s), QStringList{u"op=repo.clone.started"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"repo.clone.started"_s});

    model->dismissEmptyRepoPrompt();
    EXPECT_FALSE(model->showEmptyRepoPrompt());
    scheduler.advance(1000);
    EXPECT_TRUE(opened.isEmpty());
    // Dismissing hides the prompt but does not forget the path.
    EXPECT_EQ(model->emptyRepoPath(), std::optional(clonePath()));
}

// An unset file or description leaves the preference unwritten, so the model falls back to its
// default. An empty description is different: it is written, and the commit message is then the
// title alone.
struct InitCase
{
    const char *label;
    std::optional<QString> file;
    std::optional<QString> description;
    QString writtenName;
    QByteArray content;
    QString message;
};

void PrintTo(const InitCase &row, std::ostream *os) { *os << row.label; }

class EmptyCloneInit : public EmptyCloneTest, public testing::WithParamInterface<InitCase> {};

TEST_P(EmptyCloneInit, WritesStagesCommitsPushesAndOpens)
{
    const InitCase &row = GetParam();
    // The preferences are written before the clone and the model is built inside cloneEmpty, so
    // they are in place whenever the model reads them.
    if (row.file)
        preferences.setValue(u"emptyRepoInitFile"_s, *row.file);
    if (row.description)
        preferences.setValue(u"emptyRepoInitDesc"_s, *row.description);
    cloneEmpty();
    // Removes the clone's started line, so the empty log checked at the end speaks for the
    // initialising step alone.
    log.clear();
    int closes = 0;
    QObject::connect(model.get(), &CloneSheetModel::closeRequested, [&] { ++closes; });

    QCoro::waitFor(model->initializeAndPush(clonePath()));

    EXPECT_EQ(readFile(clonePath() + u'/' + row.writtenName), row.content);
    EXPECT_EQ(git.stagedFiles, QStringList{row.writtenName});
    EXPECT_EQ(git.lastCommitMessage, std::optional(row.message));
    EXPECT_EQ(git.pushedRemotes, QStringList{u"origin"_s});
    EXPECT_EQ(closes, 1);
    // The same order as for a clone with history: the sheet closes first and the repository opens
    // 100 later.
    EXPECT_TRUE(opened.isEmpty());
    scheduler.advance(100);
    EXPECT_EQ(opened, QStringList{clonePath()});
    EXPECT_TRUE(log.lines(u"repo"_s).isEmpty());
}

// A commit message is the title, a blank line and the description. The title comes from the
// default, as these rows do not set one.
const QString defaultMessage = u"Initialization\n\n"_s + GeneralSettingsViewModel::defaultEmptyRepoInitDescription();

// The README heading is the name of the clone's folder, here "widgets". File names match by exact
// letter case, so .GITKEEP is not recognised and the README is written instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmptyCloneInit,
    testing::Values(InitCase{"defaults", std::nullopt, std::nullopt, u"README.md"_s, "# widgets\n", defaultMessage},
                    InitCase{"gitkeep", u".gitkeep"_s, u""_s, u".gitkeep"_s, "", u"Initialization"_s},
                    InitCase{"gitignore", u".gitignore"_s, u"Made here"_s, u".gitignore"_s,
                             ".DS_Store\n.build/\nbuild/\nDerivedData/\nnode_modules/\n.env\n*.log\n",
                             u"Initialization\n\nMade here"_s},
                    InitCase{"other letter case", u".GITKEEP"_s, u""_s, u"README.md"_s, "# widgets\n",
                             u"Initialization"_s}));

TEST_F(EmptyCloneTest, TheGitignoreIsExactlySixtyThreeBytes)
{
    // The seven lines of the gitignore row above, each with its newline, add up to 10 + 8 + 7 + 13
    // + 14 + 5 + 6 = 63. A lost final newline would give 62.
    EXPECT_EQ(CloneSheetModel::initialFileContent(EmptyRepoInitFile::gitignore, u"/x"_s).size(), 63);
}

TEST_F(EmptyCloneTest, AFailedPushKeepsTheCommitAndShowsTheError)
{
    // With the description empty, the message must be exactly "First", with no blank lines after
    // it.
    preferences.setValue(u"emptyRepoInitMessage"_s, u"First"_s);
    preferences.setValue(u"emptyRepoInitDesc"_s, u""_s);
    cloneEmpty();
    log.clear();
    git.shouldThrowOnPush = true;

    QCoro::waitFor(model->initializeAndPush(clonePath()));

    EXPECT_EQ(model->errorMessage(), std::optional(u"git unknown failed: Push failed"_s));
    EXPECT_FALSE(model->isCloning());
    // The push is the last git step, so the written file and the commit are already there when it
    // fails, and they are not undone.
    EXPECT_EQ(git.lastCommitMessage, std::optional(u"First"_s));
    EXPECT_TRUE(QFile::exists(clonePath() + u"/README.md"_s));
    EXPECT_EQ(log.lines(u"repo"_s),
              QStringList{u"op=clone.initEmpty.failed reason=git unknown failed: Push failed"_s});
    // The signals from the clone itself were not cleared, so only the last one belongs to this
    // step.
    EXPECT_EQ(signalTexts().last(), u"clone.initEmpty {phase=failed, result=error}"_s);
    scheduler.advance(1000);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EmptyCloneTest, AFailedStageSkipsTheCommitAndThePush)
{
    cloneEmpty();
    // Staging comes before the commit and the push, so neither of them may have reached the mock.
    git.shouldThrowOnStage = true;
    QCoro::waitFor(model->initializeAndPush(clonePath()));
    EXPECT_TRUE(model->errorMessage());
    EXPECT_EQ(git.lastCommitMessage, std::nullopt);
    EXPECT_TRUE(git.pushedRemotes.isEmpty());
}

// --- The initialise sheet

struct CreateCase
{
    // A row without an expected repository must not reach git. A row with neither repository nor
    // error is the blank directory, where create() returns quietly.
    QString directory;
    QString branch;
    std::optional<MockGitService::InitedRepo> inited;
    std::optional<QString> error;
};

void PrintTo(const CreateCase &row, std::ostream *os)
{
    *os << row.directory.toStdString() << " / " << row.branch.toStdString();
}

class InitCreate : public SheetModelTest, public testing::WithParamInterface<CreateCase> {};

TEST_P(InitCreate, CreatesAtTheTrimmedAbsolutePath)
{
    const CreateCase &row = GetParam();
    auto model = makeInit(git);
    model->setDirectoryPath(row.directory);
    model->setInitialBranch(row.branch);
    int closes = 0;
    QObject::connect(model.get(), &InitSheetModel::closeRequested, [&] { ++closes; });

    QCoro::waitFor(model->create());

    // Compared for each row, so a success must leave no message either.
    EXPECT_EQ(model->errorMessage(), row.error);
    if (row.inited) {
        EXPECT_EQ(git.initedRepos, QList{*row.inited});
        // No scheduler step is needed before this check: this sheet opens the repository directly.
        EXPECT_EQ(opened, QStringList{row.inited->path});
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(log.lines(u"repo"_s), QStringList{u"op=repo.initialized"_s});
        // The start of an initialisation is sent as a signal but not logged, which is why there
        // are two signals and a single log line.
        EXPECT_EQ(signalTexts(), (QStringList{u"repo.init.started"_s, u"repo.initialized"_s}));
    } else {
        EXPECT_TRUE(git.initedRepos.isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(log.lines(u"repo"_s).isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
        EXPECT_FALSE(model->isCreating());
    }
}

const QString fullPathText = u"Enter a full path beginning with / or ~/."_s;

// A branch of blanks is passed on as no branch, and " dev " as "dev". Only "~/" stands for the
// home folder: "~bob/new" is refused like the relative "new".
INSTANTIATE_TEST_SUITE_P(
    Rows, InitCreate,
    testing::Values(
        CreateCase{u"  /home/u/src/new  "_s, u"   "_s, MockGitService::InitedRepo{u"/home/u/src/new"_s, std::nullopt},
                   std::nullopt},
        CreateCase{u"/srv/new"_s, u" dev "_s, MockGitService::InitedRepo{u"/srv/new"_s, u"dev"_s}, std::nullopt},
        CreateCase{u"~/new"_s, QString(), MockGitService::InitedRepo{u"/home/ann/new"_s, std::nullopt},
                   std::nullopt},
        CreateCase{u"new"_s, u"dev"_s, std::nullopt, fullPathText},
        CreateCase{u"~bob/new"_s, QString(), std::nullopt, fullPathText},
        CreateCase{u" \t "_s, QString(), std::nullopt, std::nullopt}));

TEST_F(SheetModelTest, CreateIsEnabledByTheTrimmedDirectoryAndFailuresKeepTheSheet)
{
    auto model = makeInit(git);
    EXPECT_FALSE(model->canCreate());
    model->setDirectoryPath(u" \t"_s);
    EXPECT_FALSE(model->canCreate());
    model->setDirectoryPath(u"/srv/new"_s);
    EXPECT_TRUE(model->canCreate());

    git.shouldThrowOnInit = true;
    QCoro::waitFor(model->create());
    EXPECT_EQ(model->errorMessage(), std::optional(u"git init failed: Init failed"_s));
    EXPECT_FALSE(model->isCreating());
    // A failed attempt leaves the directory in place, so the button is enabled again for another
    // try.
    EXPECT_TRUE(model->canCreate());
    EXPECT_EQ(model->directoryPath(), u"/srv/new"_s);
    EXPECT_EQ(log.lines(u"repo"_s), QStringList{u"op=repo.init.failed reason=git init failed: Init failed"_s});
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.init.started"_s, u"repo.init {phase=failed, result=error}"_s}));
    EXPECT_TRUE(opened.isEmpty());
}

// --- With real git

class RealGitSheets : public SheetModelTest
{
protected:
    // Runs real git through a subprocess. The service is given the shared preferences, while the
    // clone models use the fixture's own file.
    NativeGitService service{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    QTemporaryDir work;
};

TEST_F(RealGitSheets, AnEmptyCloneGetsItsFirstCommitPushedToTheUpstreamsBranch)
{
    const QString upstream = work.filePath(u"upstream.git"_s);
    // A bare repository without commits, whose HEAD names the unusual branch "trunk". The first
    // commit has to land on that branch and not on one that git would pick by default.
    ASSERT_EQ(TempRepo::runGit({u"init"_s, u"--bare"_s, u"-b"_s, u"trunk"_s, upstream}, work.path()).exitCode, 0);
    auto model = makeClone(service, work.path());
    model->setUrlText(QUrl::fromLocalFile(upstream).toString());
    model->setDestinationPath(work.filePath(u"widgets"_s));
    QCoro::waitFor(model->startClone());
    ASSERT_TRUE(model->showEmptyRepoPrompt()) << model->errorMessage().value_or(QString()).toStdString();

    // Uses the path that the model itself recorded for the empty clone, as the sheet's prompt
    // refers to it.
    QCoro::waitFor(model->initializeAndPush(*model->emptyRepoPath()));
    ASSERT_EQ(model->errorMessage(), std::nullopt);

    // Asks the upstream and not the clone, so the commit shows up only if it was pushed. The %s
    // format prints just the subject line, which leaves the default description out of the
    // comparison.
    const TempRepo::Result log =
        TempRepo::runGit({u"log"_s, u"--format=%s"_s, u"trunk"_s}, upstream);
    EXPECT_EQ(log.exitCode, 0) << log.err.toStdString();
    EXPECT_EQ(log.out, "Initialization\n");
    const TempRepo::Result readme = TempRepo::runGit({u"show"_s, u"trunk:README.md"_s}, upstream);
    EXPECT_EQ(readme.out, "# widgets\n");
    scheduler.advance(100);
    EXPECT_EQ(opened, QStringList{work.filePath(u"widgets"_s)});
}

// The sheet goes (its window closed) while git waits on a remote whose ssh never answers: the
// clone ends as Cancel ends it, leaves no folder, and nothing opens.
TEST_F(RealGitSheets, ASheetThatGoesWhileCloningEndsTheClone)
{
    QTemporaryDir markers;
    ASSERT_TRUE(markers.isValid());
    ScriptFolder scripts;
    // The script takes the place of ssh and sleeps. The helpers below find its processes through
    // the markers folder.
    scripts.write(u"ssh"_s, sleeperBody(markers.path()));
    // Git runs this command in place of ssh for an ssh address, so no connection to a host is
    // tried.
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s));
    const QString destination = work.filePath(u"widgets"_s);
    auto model = makeClone(service, work.path());
    model->setUrlText(u"ssh://silent.invalid/team/widgets.git"_s);
    model->setDestinationPath(destination);
    // A QCoro task starts at once and goes on running when its handle is dropped, so the clone
    // continues while the test serves events.
    model->startClone();
    const bool sshStarted = serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; });
    // The assertion below leaves the test early, so the sleepers have to be ended before it.
    if (!sshStarted)
        killSleepers(markers.path());
    ASSERT_TRUE(sshStarted);
    // The folder must exist now, or its absence at the end would not show that the ended clone
    // removed it.
    ASSERT_TRUE(QFileInfo::exists(destination));
    // Taken while the processes run, so that the end of these very ones can be checked later.
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    // Destroying the model is the step under test; cancel() is not called.
    model.reset();

    // The guards only keep a failure from hanging: the sleepers outlast them.
    const bool gitEnded = gitThreadPool()->waitForDone(30000);
    // Polls while serving events, so work that needs the event loop can go on during the wait.
    const bool sshEnded =
        QTest::qWaitFor([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30000);
    // The results are kept in variables and checked last, so the clean-up runs whether or not git
    // and ssh ended by themselves.
    killSleepers(markers.path());
    settleGitWork();
    scheduler.advance(100);
    EXPECT_TRUE(gitEnded);
    EXPECT_TRUE(sshEnded);
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RealGitSheets, TypedRelativeFoldersCreateNothingInTheWorkingDirectory)
{
    // A repository that could really be cloned, so a refusal can come only from the typed
    // destination.
    const QString upstream = work.filePath(u"upstream"_s);
    ASSERT_EQ(TempRepo::runGit({u"init"_s, u"-b"_s, u"main"_s, upstream}, work.path()).exitCode, 0);
    const QString cwd = work.filePath(u"cwd"_s);
    ASSERT_TRUE(QDir().mkpath(cwd));
    const QString before = QDir::currentPath();
    // A relative path that slipped through would be created below this folder, where the check at
    // the end looks for it.
    ASSERT_TRUE(QDir::setCurrent(cwd));

    // "../escaped" would land beside the working directory and not in it, so it has a check of its
    // own below. "~other/x" names another user's home and is not expanded.
    const QStringList typed{u"typed"_s, u"a b/c"_s, u"./x"_s, u"../escaped"_s, u"~other/x"_s};
    for (const QString &text : typed) {
        auto init = makeInit(service, work.filePath(u"home"_s));
        init->setDirectoryPath(text);
        QCoro::waitFor(init->create());
        EXPECT_EQ(init->errorMessage(), std::optional(u"Enter a full path beginning with / or ~/."_s)) << text.toStdString();

        auto clone = makeClone(service, work.filePath(u"home"_s));
        clone->setUrlText(QUrl::fromLocalFile(upstream).toString());
        clone->setDestinationPath(text);
        QCoro::waitFor(clone->startClone());
        EXPECT_EQ(clone->errorMessage(), std::optional(u"Enter a full path beginning with / or ~/."_s)) << text.toStdString();
    }
    // The loop uses only EXPECT checks, which do not leave the test, so the process gets its old
    // working directory back even after a failure.
    QDir::setCurrent(before);
    // Hidden entries are included so that a stray .git folder would be noticed.
    EXPECT_TRUE(QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(work.filePath(u"escaped"_s)));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RealGitSheets, InitCreatesMissingFoldersWithTheBranchAndReportsAPlainFile)
{
    auto model = makeInit(service);
    // Neither a nor a/b exists yet, so the parents have to be created along with the repository.
    const QString target = work.filePath(u"a/b/new"_s);
    model->setDirectoryPath(target);
    model->setInitialBranch(u"dev"_s);
    QCoro::waitFor(model->create());
    ASSERT_EQ(model->errorMessage(), std::nullopt);
    // HEAD is read as a symbolic reference because the branch has no commit yet that it could be
    // resolved to.
    EXPECT_EQ(TempRepo::runGit({u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s}, target).out, "dev\n");
    EXPECT_EQ(opened, QStringList{target});

    // A plain file stands where the repository's folder should go, which makes the initialisation
    // fail.
    const QString file = work.filePath(u"plain"_s);
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    auto second = makeInit(service);
    second->setDirectoryPath(file);
    QCoro::waitFor(second->create());
    ASSERT_TRUE(second->errorMessage());
    // Only the prefix is compared, since the rest of the message depends on the failure itself.
    EXPECT_TRUE(second->errorMessage()->startsWith(u"git init failed: "_s)) << second->errorMessage()->toStdString();
    EXPECT_FALSE(second->isCreating());
}

} // namespace
