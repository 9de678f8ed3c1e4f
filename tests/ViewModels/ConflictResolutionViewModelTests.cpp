/*
 * Exercises the merge editor's view model against an in-memory git service and a temporary folder
 * holding one conflicted file. A test builds a model through the fixture, runs a load or save
 * task, then compares the model's state with the recorded writes, log lines and usage signals.
 * Where order matters, the service's calls are held and then finished or failed by index, which
 * lets a test look at the model halfway through. A save is refused until a load has succeeded, so
 * the tests of saving and choosing load first. The analytics client and the log's private-data
 * switch outlive a single test, so the fixture sets and resets them.
 */
#include "ViewModels/ConflictResolutionViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/ConflictParser.h"
#include "Services/GitThreadPool.h"
#include "support/FakeGitService.h"
#include "support/HeldGitPool.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Two conflicts between clean lines: the first with two ours and three theirs lines.
const QByteArray twoConflicts = "top\n"
                                "<<<<<<< HEAD\n"
                                "o1\n"
                                "o2\n"
                                "=======\n"
                                "t1\n"
                                "t2\n"
                                "t3\n"
                                ">>>>>>> topic\n"
                                "middle\n"
                                "<<<<<<< HEAD\n"
                                "p\n"
                                "=======\n"
                                "q\n"
                                ">>>>>>> topic\n";

// The in-memory service's answers arrive on later turns of the event loop.
void turnEventLoop()
{
    // A fixed number of turns, not a wait for some condition: it returns even while calls are
    // held, so a test can show that a task is still unfinished. To wait for the end of a task, use
    // QCoro::waitFor.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Owns the folder, the fake service and the recorders that a model works with. Everything is
// rebuilt for each test, and each model made here resolves the same path, f.txt.
class ConflictResolutionTest : public testing::Test
{
protected:
    ConflictResolutionTest()
    {
        // Both this and the next call change state outside the fixture, which the destructor
        // resets so that it does not leak into the next test.
        initializeUsageAnalytics(u"tests"_s, usage);
        Log::setShowsPrivateData(true);
        // The keys are the stage hashes that makeModel() puts into the entry. The texts differ
        // from the sections between the markers in twoConflicts, so a stage text cannot be
        // mistaken for a parsed hunk.
        git->blobs = {{u"o"_s, u"ours text"_s}, {u"t"_s, u"theirs text"_s}, {u"b"_s, u"base text"_s}};
        writeFile(twoConflicts);
    }
    ~ConflictResolutionTest() override
    {
        Log::setShowsPrivateData(false);
        resetUsageAnalyticsForTesting();
    }

    // Returns void because ASSERT_TRUE can only be used in such a function. Replaces the whole
    // file; it is closed on return, so a load started afterwards sees all the bytes.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(folder.filePath(u"f.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Pass std::nullopt for a file added on both sides, which has no base stage. The model gets
    // whatever service the git member points to now, so a test that swaps the service must do so
    // first.
    std::unique_ptr<ConflictResolutionViewModel> makeModel(std::optional<QString> baseHash = u"b"_s)
    {
        RepoEntry repo;
        repo.path = folder.path();
        ConflictEntry conflict;
        conflict.path = u"f.txt"_s;
        conflict.oursHash = u"o"_s;
        conflict.theirsHash = u"t"_s;
        conflict.baseHash = std::move(baseHash);
        return std::make_unique<ConflictResolutionViewModel>(repo, conflict, git);
    }

    // Clears the log after loading, so that a test can compare whole lists of lines with what its
    // own action logged. Put other bytes in the file before calling this, not after.
    std::unique_ptr<ConflictResolutionViewModel> loadedModel()
    {
        auto model = makeModel();
        QCoro::waitFor(model->load());
        EXPECT_TRUE(model->hasLoaded());
        log.clear();
        return model;
    }

    QStringList opsLines(Log::Level level) const { return log.lines(u"ops"_s, level); }

    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    RecordingLogSink log;
};

// One flag per line, ours first and then theirs. The first conflict has o1, o2 against t1, t2, t3,
// hence two and three flags; the default takes every line of ours and none of theirs.
const LineSelection defaultFirst{{true, true}, {false, false, false}};
const LineSelection defaultSecond{{true}, {false}};

} // namespace

// --- Loading

TEST_F(ConflictResolutionTest, LoadAppliesTheStagesTheHunksAndAllOursDecisions)
{
    auto model = makeModel();
    QSignalSpy loading(model.get(), &ConflictResolutionViewModel::isLoadingChanged);

    // A QCoro task runs up to its first suspension as soon as it is called, so the loading state
    // can be checked before the event loop turns.
    QCoro::Task<> task = model->load();
    EXPECT_TRUE(model->isLoading());
    EXPECT_EQ(model->loadGeneration(), 1);
    EXPECT_FALSE(model->hasLoaded());
    QCoro::waitFor(std::move(task));

    EXPECT_FALSE(model->isLoading());
    // One change when loading starts and one when it ends.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_EQ(model->oursText(), u"ours text"_s);
    EXPECT_EQ(model->theirsText(), u"theirs text"_s);
    EXPECT_EQ(model->baseText(), u"base text"_s);
    EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(twoConflicts));
    EXPECT_EQ(model->hunks(), ConflictParser::parse(QString::fromUtf8(twoConflicts)));
    EXPECT_EQ(model->decisions(), (ConflictDecisions{{1, defaultFirst}, {3, defaultSecond}}));
    EXPECT_EQ(model->conflictHunkIDs(), (QList<qint64>{1, 3}));
    // The opening line is logged before the file has been parsed, so it says "pending" where a
    // number of conflicts would stand.
    EXPECT_EQ(opsLines(Log::Level::info),
              (QStringList{u"op=mergeEditor.opened conflictHunks=pending"_s, u"op=mergeEditor.loaded hunks=5"_s}));
    EXPECT_TRUE(opsLines(Log::Level::error).isEmpty());
}

TEST_F(ConflictResolutionTest, StagesAreReadOursTheirsBaseAndAnAbsentStageIsNotRead)
{
    git->hold(u"readBlob"_s);
    auto model = makeModel();
    QCoro::Task<> task = model->load();
    // All three reads are under way before any is answered, so they are not run one after another.
    // The index of a held call is its place in the order of calls.
    ASSERT_EQ(git->heldCount(u"readBlob"_s), 3);
    EXPECT_EQ(git->heldCall(u"readBlob"_s, 0).arguments, (QStringList{folder.path(), u"o"_s}));
    EXPECT_EQ(git->heldCall(u"readBlob"_s, 1).arguments, (QStringList{folder.path(), u"t"_s}));
    EXPECT_EQ(git->heldCall(u"readBlob"_s, 2).arguments, (QStringList{folder.path(), u"b"_s}));
    for (int i = 0; i < 3; ++i)
        git->finish(u"readBlob"_s, i, u"x"_s);
    QCoro::waitFor(std::move(task));

    // Both sides added the file: there is no base stage.
    auto withoutBase = makeModel(std::nullopt);
    // A leftover text shows that a load without a base stage empties the base, rather than leaving
    // it as it was.
    withoutBase->setBaseText(u"stale"_s);
    QCoro::Task<> second = withoutBase->load();
    // Finished calls still count: three from the first load plus two from this one. Its reads are
    // therefore numbers 3 and 4.
    ASSERT_EQ(git->heldCount(u"readBlob"_s), 5);
    git->finish(u"readBlob"_s, 3, u"ours"_s);
    git->finish(u"readBlob"_s, 4, u"theirs"_s);
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(withoutBase->baseText(), QString());
    EXPECT_EQ(withoutBase->theirsText(), u"theirs"_s);
    EXPECT_EQ(withoutBase->loadError(), std::nullopt);
}

TEST_F(ConflictResolutionTest, AFailedReadWaitsForTheOthersAndKeepsWhatWasLoaded)
{
    auto model = loadedModel();
    // An edit made before the reload, to check below that a failed load does not reset the
    // decisions to ours.
    model->takeTheirsOnly(1);
    const ConflictDecisions edited = model->decisions();
    // The file on disk now differs from what was loaded, so applying any part of the failed load
    // would show up in the raw text or the hunks.
    writeFile("changed\n");
    git->hold(u"readBlob"_s);

    QCoro::Task<> task = model->load();
    // Holding began after the first load, so the indexes of this load start at 0: ours, theirs,
    // base.
    git->fail(u"readBlob"_s, 0, GitServiceError::commandFailed(u"cat-file blob"_s, u"fatal: bad object /home/u/x"_s));
    turnEventLoop();
    // Theirs and base are still being read.
    EXPECT_TRUE(model->isLoading());
    EXPECT_EQ(model->loadError(), std::nullopt);
    git->finish(u"readBlob"_s, 1, u"new theirs"_s);
    git->finish(u"readBlob"_s, 2, u"new base"_s);
    QCoro::waitFor(std::move(task));

    EXPECT_FALSE(model->isLoading());
    // The user sees the full message with its path, while the log line below has the path replaced
    // by <path>.
    EXPECT_EQ(model->loadError(), u"git cat-file blob failed: fatal: bad object /home/u/x"_s);
    EXPECT_EQ(opsLines(Log::Level::error),
              QStringList{u"op=mergeEditor.load reason=git cat-file blob failed: fatal: bad object <path>"_s});
    EXPECT_EQ(model->decisions(), edited);
    EXPECT_EQ(model->theirsText(), u"theirs text"_s);
    EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(twoConflicts));
    EXPECT_EQ(model->hunks().size(), 5);
}

TEST_F(ConflictResolutionTest, OfTwoLoadsOnlyTheSecondAppliesWhicheverEndsFirst)
{
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "first ends first" : "second ends first");
        // A new service for each pass, so that the indexes of held calls start at 0 again. It has
        // no blobs, as each read is answered by hand.
        auto fake = std::make_shared<FakeGitService>();
        git = fake;
        git->hold(u"readBlob"_s);
        auto model = makeModel();
        QCoro::Task<> first = model->load();
        writeFile("only clean\n");
        QCoro::Task<> second = model->load();
        ASSERT_EQ(git->heldCount(u"readBlob"_s), 6);
        EXPECT_EQ(model->loadGeneration(), 2);

        // Each load makes three reads in a row, so load 0 owns indexes 0 to 2 and load 1 owns 3 to
        // 5.
        const auto finishLoad = [&](int load, const QString &ours) {
            git->finish(u"readBlob"_s, load * 3, ours);
            git->finish(u"readBlob"_s, load * 3 + 1, u"t"_s);
            git->finish(u"readBlob"_s, load * 3 + 2, u"b"_s);
        };
        if (firstEndsFirst) {
            finishLoad(0, u"from the first"_s);
            QCoro::waitFor(std::move(first));
            // Overtaken: it only ends the spinner, although the second load still runs.
            EXPECT_FALSE(model->isLoading());
            EXPECT_FALSE(model->hasLoaded());
            EXPECT_EQ(model->oursText(), QString());
            EXPECT_TRUE(model->hunks().isEmpty());
            finishLoad(1, u"from the second"_s);
            QCoro::waitFor(std::move(second));
        } else {
            finishLoad(1, u"from the second"_s);
            QCoro::waitFor(std::move(second));
            EXPECT_EQ(model->oursText(), u"from the second"_s);
            // The second load has already ended the spinner. Turning it on by hand shows that the
            // overtaken load turns it off as well, though it applies nothing else.
            model->setIsLoading(true);
            finishLoad(0, u"from the first"_s);
            QCoro::waitFor(std::move(first));
            EXPECT_FALSE(model->isLoading());
        }
        EXPECT_EQ(model->oursText(), u"from the second"_s);
        EXPECT_EQ(model->rawWorkingTreeText(), u"only clean\n"_s);
        EXPECT_EQ(model->hunks().size(), 1);
        EXPECT_TRUE(model->decisions().empty());
        // An overtaken load must not log that it loaded, so there is one such line for two loads.
        EXPECT_EQ(log.lines(u"ops"_s, Log::Level::info).count(u"op=mergeEditor.loaded hunks=1"_s), 1);
        log.clear();
    }
}

TEST_F(ConflictResolutionTest, TheFileIsReadOffTheGuiThreadWhileLoadingShowsAndAClosedEditorsLoadIsDropped)
{
    // Work queued to the git pool waits until the pool opens: the load is still under way then,
    // however many turns the event loop takes, and the file is read only afterwards.
    std::optional<HeldGitPool> pool(std::in_place);
    // With the pool held, the blobs can be answered but the file cannot be read, so nothing may be
    // applied yet.
    auto model = makeModel();
    QCoro::Task<> task = model->load();
    turnEventLoop();
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_TRUE(model->hunks().isEmpty());
    EXPECT_EQ(model->rawWorkingTreeText(), QString());
    const QByteArray changed = "<<<<<<< HEAD\nmine\n=======\nyours\n>>>>>>> topic\n";
    // Written after load() was called but before the pool opens. Finding these bytes in the model
    // proves that the read happened in the pool and not inside load().
    writeFile(changed);
    pool->open();
    QCoro::waitFor(std::move(task));
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(changed));
    EXPECT_EQ(model->hunks(), ConflictParser::parse(QString::fromUtf8(changed)));
    EXPECT_EQ(model->decisions(), (ConflictDecisions{{0, LineSelection{{true}, {false}}}}));
    pool.reset();

    // The editor closes while its file is still to be read: the model goes, and its load ends
    // without applying anything or touching what is gone.
    log.clear();
    pool.emplace();
    auto closing = makeModel();
    QCoro::Task<> late = closing->load();
    turnEventLoop();
    // Destroys the model while its load is suspended. The task is held by the test, so it can
    // still be awaited, and it has to finish without using the model.
    closing.reset();
    pool->open();
    // Lets the queued read run to its end before the task is awaited, so that its result does
    // arrive after the model is gone.
    gitThreadPool()->waitForDone();
    QCoro::waitFor(std::move(late));
    // A dropped load is no failure: it leaves its opening line, but neither a "loaded" line nor an
    // error.
    EXPECT_EQ(opsLines(Log::Level::info), QStringList{u"op=mergeEditor.opened conflictHunks=pending"_s});
    EXPECT_TRUE(opsLines(Log::Level::error).isEmpty());
}

// A state of the working tree file that cannot be shown as text. The error is the message for the
// user and the reason is the short code expected in the log.
struct UnreadableCase
{
    const char *name;
    std::optional<QByteArray> bytes; // none: no file
    QString error;
    QString reason;
    // Each can be mended outside the program (restored, saved as UTF-8), so each may read next time.
    bool canRetry;
};

// GoogleTest prints the parameter of a failing test with this operator, so the report shows the
// row's name instead of a dump of its bytes.
std::ostream &operator<<(std::ostream &os, const UnreadableCase &c)
{
    return os << c.name;
}

const QString notUtf8 = u"This file could not be read as UTF-8 text."_s;

// The fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class UnreadableWorkingTree : public ConflictResolutionTest, public testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableWorkingTree, FailsTheLoadAndRefusesEverySave)
{
    if (GetParam().bytes)
        writeFile(*GetParam().bytes);
    else
        QFile::remove(folder.filePath(u"f.txt"_s));
    // The fixture's constructor has already written a readable file, which is why the row without
    // bytes had to remove it first.
    auto model = makeModel();

    QCoro::waitFor(model->load());

    EXPECT_EQ(model->loadError(), GetParam().error);
    EXPECT_EQ(opsLines(Log::Level::error), QStringList{u"op=mergeEditor.load reason="_s + GetParam().reason});
    EXPECT_EQ(model->canRetryLoad(), GetParam().canRetry);
    EXPECT_TRUE(model->hunks().isEmpty());
    EXPECT_EQ(model->rawWorkingTreeText(), QString());
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_FALSE(model->isLoading());

    log.clear();
    // Both ways of saving are refused, even raw text that needs no hunks. The refusal comes before
    // the service is called, so there is no write and no usage signal, only an error line naming
    // the operation.
    EXPECT_FALSE(QCoro::waitFor(model->save()));
    EXPECT_EQ(model->saveError(), u"The conflict is not loaded, so nothing was saved."_s);
    EXPECT_FALSE(QCoro::waitFor(model->saveRawText(u"x"_s)));
    EXPECT_EQ(model->saveError(), u"The conflict is not loaded, so nothing was saved."_s);
    EXPECT_EQ(opsLines(Log::Level::error), (QStringList{u"op=mergeEditor.save reason=notLoaded"_s,
                                                        u"op=mergeEditor.setRawText reason=notLoaded"_s}));
    EXPECT_TRUE(git->resolvedWrites.isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_FALSE(model->isSaving());
}

// In Latin1, the byte E9 announces a three-byte UTF-8 sequence but a line break follows. In
// CutUtf8Sequence, C3 needs one more byte and the file ends. Both are refused rather than loaded
// with replacement characters, which a later save would write over the real bytes.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableWorkingTree,
                         testing::Values(UnreadableCase{"Latin1", QByteArray("caf\xE9\n"), notUtf8,
                                                        u"workingTreeNotUtf8"_s, true},
                                         UnreadableCase{"CutUtf8Sequence", QByteArray("ok \xC3"), notUtf8,
                                                        u"workingTreeNotUtf8"_s, true},
                                         UnreadableCase{"Missing", std::nullopt,
                                                        u"This file is missing from the working tree."_s,
                                                        u"workingTreeMissing"_s, true}),
                         [](const testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

TEST_F(ConflictResolutionTest, AByteOrderMarkSurvivesLoadAndSave)
{
    // The first three bytes are the mark. The write must begin with them again, followed by the
    // clean line x and our line y. The last hex escape ends at x because that is not a hex digit;
    // a letter from a to f there would become part of it.
    const QByteArray bytes = "\xEF\xBB\xBFx\n<<<<<<< a\ny\n=======\nz\n>>>>>>> b\n";
    writeFile(bytes);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    ASSERT_TRUE(QCoro::waitFor(model->save()));
    ASSERT_EQ(git->resolvedWrites.size(), 1);
    EXPECT_EQ(git->resolvedWrites.first().content.toUtf8(), QByteArray("\xEF\xBB\xBFx\ny\n"));
}

// --- Saving

TEST_F(ConflictResolutionTest, SaveWithoutEditsWritesOursAndChangesNothingElse)
{
    auto model = loadedModel();
    const auto hunks = model->hunks();
    const auto decisions = model->decisions();
    QSignalSpy saving(model.get(), &ConflictResolutionViewModel::isSavingChanged);

    QCoro::Task<bool> task = model->save();
    EXPECT_TRUE(model->isSaving());
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));

    // Clean lines and our side of both conflicts, without any markers.
    EXPECT_EQ(git->resolvedWrites,
              (QList<MockGitService::ResolvedWrite>{{u"f.txt"_s, u"top\no1\no2\nmiddle\np\n"_s}}));
    // The count is the number of line breaks plus one: five breaks give 6, as the empty piece
    // after the last break counts too.
    EXPECT_EQ(opsLines(Log::Level::info), QStringList{u"op=mergeEditor.saved strategy=hunks lines=6"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"mergeEditor.saved {strategy=hunks}"_s});
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(model->saveError(), std::nullopt);
    EXPECT_EQ(model->hunks(), hunks);
    EXPECT_EQ(model->decisions(), decisions);
    // Saving hunks leaves the loaded raw text as it was, markers included, whereas saving raw text
    // replaces it with what was written.
    EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(twoConflicts));
}

// One of the two ways to save, with the log line and usage signal that name it. Both must fail in
// the same way.
struct SaveFailureCase
{
    const char *name;
    bool raw;
    QString logLine;
    QString signal;
};

std::ostream &operator<<(std::ostream &os, const SaveFailureCase &c)
{
    return os << c.name;
}

class SaveFailure : public ConflictResolutionTest, public testing::WithParamInterface<SaveFailureCase>
{
};

TEST_P(SaveFailure, HoldsTheErrorAndReturnsFalse)
{
    auto model = loadedModel();
    // An error left from an earlier try, to show that starting a save clears it before the outcome
    // is known.
    model->setSaveError(u"earlier"_s);
    git->hold(u"writeResolvedFile"_s);

    QCoro::Task<bool> task = GetParam().raw ? model->saveRawText(u"clean\n"_s) : model->save();
    EXPECT_TRUE(model->isSaving());
    EXPECT_EQ(model->saveError(), std::nullopt);
    git->fail(u"writeResolvedFile"_s, 0, GitServiceError::commandFailed(u"add"_s, u"fatal: Unable to create /r/.git/index.lock"_s));

    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->saveError(), u"git add failed: fatal: Unable to create /r/.git/index.lock"_s);
    EXPECT_EQ(opsLines(Log::Level::error), QStringList{GetParam().logLine});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{GetParam().signal});
    // In the raw mode the model must not take over "clean" as its text, because it was never
    // written.
    EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(twoConflicts));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SaveFailure,
    testing::Values(SaveFailureCase{"Hunks", false,
                                    u"op=mergeEditor.save reason=git add failed: fatal: Unable to create <path>"_s,
                                    u"mergeEditor.save {result=error}"_s},
                    SaveFailureCase{"RawText", true,
                                    u"op=mergeEditor.setRawText reason=git add failed: fatal: Unable to create <path>"_s,
                                    u"mergeEditor.setRawText {result=error}"_s}),
    [](const testing::TestParamInfo<SaveFailureCase> &info) { return std::string(info.param.name); });

// A text typed by hand and whether saving it is allowed.
struct RawTextCase
{
    const char *name;
    QString text;
    bool written;
};

std::ostream &operator<<(std::ostream &os, const RawTextCase &c)
{
    return os << c.name;
}

class RawTextSave : public ConflictResolutionTest, public testing::WithParamInterface<RawTextCase>
{
};

TEST_P(RawTextSave, RefusesAnyMarkerLine)
{
    auto model = loadedModel();
    QSignalSpy saving(model.get(), &ConflictResolutionViewModel::isSavingChanged);
    const QString text = GetParam().text;
    // Worked out as the model's log does: "a\nb\n" has two breaks and gives 3, and the empty text
    // gives 1.
    const QString lines = QString::number(text.count(u'\n') + 1);

    const bool saved = QCoro::waitFor(model->saveRawText(text));

    EXPECT_EQ(saved, GetParam().written);
    // The edit is logged at debug level before the text is checked for markers, so the line is
    // there for refused texts too.
    EXPECT_EQ(opsLines(Log::Level::debug).value(0), u"op=mergeEditor.rawTextEdit lines="_s + lines);
    if (GetParam().written) {
        EXPECT_EQ(git->resolvedWrites, (QList<MockGitService::ResolvedWrite>{{u"f.txt"_s, text}}));
        EXPECT_EQ(model->rawWorkingTreeText(), text);
        EXPECT_EQ(model->saveError(), std::nullopt);
        EXPECT_EQ(opsLines(Log::Level::info), QStringList{u"op=mergeEditor.saved strategy=rawText lines="_s + lines});
        EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"mergeEditor.saved {strategy=rawText}"_s});
        EXPECT_EQ(saving.count(), 2);
    } else {
        EXPECT_TRUE(git->resolvedWrites.isEmpty());
        EXPECT_EQ(model->saveError(), u"Remove conflict markers before saving."_s);
        EXPECT_EQ(opsLines(Log::Level::error),
                  QStringList{u"op=mergeEditor.setRawText reason=conflictMarkersPresent"_s});
        EXPECT_TRUE(usage->receivedSignals().isEmpty());
        // The refusal comes before the model enters its saving state, so a watcher sees no
        // flicker.
        EXPECT_EQ(saving.count(), 0);
        EXPECT_EQ(model->rawWorkingTreeText(), QString::fromUtf8(twoConflicts));
    }
}

// A line counts as a marker when it starts, without indentation, with seven of the same marker
// symbol. Six symbols or leading spaces pass. A label, a carriage return or a missing final break
// makes no difference, and a heading underlined with seven equals signs is refused although it is
// ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Texts, RawTextSave,
    testing::Values(RawTextCase{"Clean", u"a\nb\n"_s, true},
                    RawTextCase{"Empty", u""_s, true},
                    RawTextCase{"IndentedMarker", u"ok\n  =======\n"_s, true},
                    RawTextCase{"SixSymbols", u"<<<<<<\n"_s, true},
                    RawTextCase{"HeadingUnderline", u"Title\n=======\n"_s, false},
                    RawTextCase{"CarriageReturnLines", u"a\r\n=======\r\n"_s, false},
                    RawTextCase{"OpenMarkerFirst", u"<<<<<<< HEAD"_s, false},
                    RawTextCase{"BaseMarker", u"a\n||||||| base\nb"_s, false},
                    RawTextCase{"CloseMarkerLast", u"a\n>>>>>>>"_s, false}),
    [](const testing::TestParamInfo<RawTextCase> &info) { return std::string(info.param.name); });

// --- Choices

struct ChoiceCase
{
    const char *name;
    std::function<void(ConflictResolutionViewModel &)> act;
    // Hunk 1's decision afterwards; none when it has none.
    std::optional<LineSelection> first;
    // Removes every decision before the action, to tell operations that create a decision from
    // those that only change one.
    bool startWithoutDecisions = false;
};

std::ostream &operator<<(std::ostream &os, const ChoiceCase &c)
{
    return os << c.name;
}

class HunkChoice : public ConflictResolutionTest, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(HunkChoice, ChangesOnlyThatHunk)
{
    auto model = loadedModel();
    if (GetParam().startWithoutDecisions)
        model->setDecisions({});

    GetParam().act(*model);

    // Built from the row for hunk 1 and the untouched default for hunk 3, so a choice that spills
    // over to the other conflict, or adds an entry for a clean hunk, fails the comparison.
    ConflictDecisions expected;
    if (GetParam().first)
        expected[1] = *GetParam().first;
    if (!GetParam().startWithoutDecisions)
        expected[3] = defaultSecond;
    EXPECT_EQ(model->decisions(), expected);
    // Choices on a single hunk or line are silent, unlike the presets tested below.
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, HunkChoice,
    testing::Values(
        ChoiceCase{"TheirsOnly", [](auto &m) { m.takeTheirsOnly(1); }, LineSelection{{false, false}, {true, true, true}}},
        ChoiceCase{"OursOnlyAfterTheirs", [](auto &m) { m.takeTheirsOnly(1); m.takeOursOnly(1); }, defaultFirst},
        ChoiceCase{"Both", [](auto &m) { m.takeBoth(1); }, LineSelection{{true, true}, {true, true, true}}},
        ChoiceCase{"Clear", [](auto &m) { m.clearSelection(1); }, LineSelection{{false, false}, {false, false, false}}},
        ChoiceCase{"OnACleanHunk", [](auto &m) { m.takeTheirsOnly(0); m.takeBoth(2); }, defaultFirst},
        ChoiceCase{"OnAnUnknownId", [](auto &m) { m.takeOursOnly(9); m.clearSelection(-1); }, defaultFirst},
        ChoiceCase{"ToggleOurs", [](auto &m) { m.toggleOurs(1, 1); }, LineSelection{{true, false}, {false, false, false}}},
        ChoiceCase{"ToggleTheirsTwice", [](auto &m) { m.toggleTheirs(1, 2); m.toggleTheirs(1, 0); m.toggleTheirs(1, 0); },
                   LineSelection{{true, true}, {false, false, true}}},
        ChoiceCase{"ToggleAtTheLength", [](auto &m) { m.toggleOurs(1, 2); m.toggleTheirs(1, 3); }, defaultFirst},
        ChoiceCase{"ToggleNegative", [](auto &m) { m.toggleOurs(1, -1); }, defaultFirst},
        ChoiceCase{"ToggleACleanHunk", [](auto &m) { m.toggleOurs(0, 0); }, defaultFirst},
        ChoiceCase{"ToggleNeverCreatesADecision", [](auto &m) { m.toggleOurs(1, 0); m.toggleTheirs(1, 0); },
                   std::nullopt, true},
        ChoiceCase{"PerHunkChoiceCreatesOne", [](auto &m) { m.takeBoth(1); },
                   LineSelection{{true, true}, {true, true, true}}, true}),
    [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

TEST_F(ConflictResolutionTest, PresetsSetEveryConflictAndAreLoggedAndSignalled)
{
    auto model = loadedModel();
    // Leaves the second conflict with no line chosen, so the presets have an edit to overwrite.
    model->toggleOurs(3, 0);

    model->applyAllTheirs();
    EXPECT_EQ(model->decisions(), (ConflictDecisions{{1, LineSelection{{false, false}, {true, true, true}}},
                                                     {3, LineSelection{{false}, {true}}}}));
    EXPECT_EQ(ConflictParser::compose(model->hunks(), model->decisions()), u"top\nt1\nt2\nt3\nmiddle\nq\n"_s);
    model->applyAllOurs();
    EXPECT_EQ(model->decisions(), (ConflictDecisions{{1, defaultFirst}, {3, defaultSecond}}));

    // The number counts the conflicts that were set, 2, and not all five hunks.
    EXPECT_EQ(opsLines(Log::Level::info), (QStringList{u"op=mergeEditor.preset strategy=allTheirs hunks=2"_s,
                                                       u"op=mergeEditor.preset strategy=allOurs hunks=2"_s}));
    EXPECT_EQ(usageSignalTexts(*usage), (QStringList{u"mergeEditor.preset {strategy=allTheirs}"_s,
                                                     u"mergeEditor.preset {strategy=allOurs}"_s}));
}

TEST_F(ConflictResolutionTest, APresetWithoutConflictsStillLogsAndSignals)
{
    // A file without markers still loads; it simply has no conflicts, so the preset has nothing to
    // set and reports 0.
    writeFile("resolved by hand\n");
    auto model = loadedModel();

    model->applyAllTheirs();

    EXPECT_TRUE(model->decisions().empty());
    EXPECT_EQ(opsLines(Log::Level::info), QStringList{u"op=mergeEditor.preset strategy=allTheirs hunks=0"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"mergeEditor.preset {strategy=allTheirs}"_s});
}
