/*
 * Checks the preview of a repository on the welcome screen: its name and branch, README, branch
 * chips and latest commits. A load reads the README, then opens the repository, then fills the two
 * lists, and the tests hold one of these git calls to look at the preview in between. They cover
 * answers that come late, failed calls, a change of path during a load, and commit dates that move
 * with the clock. Most run over the fake git service; one uses a real repository and the real
 * service. A wait on settled() covers the two lists but not the layout of the README.
 */
#include "Views/Welcome/WelcomePreviewView.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/Markdown/MarkdownTextView.h"
#include "Views/Welcome/BranchChip.h"

#include "Models/TovikTheme.h"
#include "ViewModels/AppViewModelFixture.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "support/PixelProbe.h"
#include "support/TestThemeEngine.h"
#include "support/BranchSamples.h"
#include "support/Gate.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Makes branches named branch-0, branch-1 and so on, with the one at the index current marked. The
// default of -1 matches no index, so no branch is current.
QList<BranchEntry> branchList(int count, int current = -1)
{
    QList<BranchEntry> list;
    for (int i = 0; i < count; ++i) {
        BranchEntry branch = localBranch(u"branch-%1"_s.arg(i));
        branch.isCurrent = i == current;
        list.append(branch);
    }
    return list;
}

// Makes commits from newest to oldest with values that follow from the index, so a test can tell
// which row shows which commit.
QList<CommitEntry> commitList(int count, const QDateTime &newest)
{
    static const QStringList subjects{
        u"Teach the graph pane to keep its scroll position on refresh"_s, u"Fix a crash when a stash has no message"_s,
        u"Merge branch 'feature/sidebar-search'"_s, u"Bump version to 1.4.0"_s, u"Add Markdown tables to the README view"_s};
    QList<CommitEntry> list;
    for (int i = 0; i < count; ++i) {
        CommitEntry commit;
        commit.hash = QString::number(0x1000000 + i * 7919, 16).repeated(5).left(40);
        // The number has seven hex digits and differs for each index: 1000000 for the first
        // commit, 1001eef for the second.
        commit.abbreviatedHash = commit.hash.left(7);
        commit.authorName = i % 2 ? u"Mira Okafor"_s : u"Jonas Lind"_s;
        // There are five subjects, so the sixth commit repeats the first one's; the hash is what
        // tells them apart.
        commit.subject = subjects.at(i % subjects.size());
        // Each commit is 5400 seconds, an hour and a half, older than the one before it.
        commit.authorDate = newest.addSecs(-qint64(i) * 5400);
        list.append(commit);
    }
    return list;
}

// The names in the order the chips are shown, so a comparison checks the order as well as the
// content.
QStringList chipNames(const WelcomePreviewView &view)
{
    QStringList names;
    for (const BranchChip *chip : view.chips())
        names.append(chip->name());
    return names;
}

// The preview over the application model and the in-memory service, in a temporary folder that
// may hold README files.
class WelcomePreviewTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        app = makeModel();
        repoPath = folder(u"orbit"_s);
        // Tests that expect no log line at all rely on the records being empty once the model is
        // made.
        clearRecords();
    }

    void TearDown() override
    {
        // A test may end with calls still held. Failing them and letting the failures run ends
        // whatever still awaits an answer before the base fixture is taken down.
        git.failPending();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    // Returns nothing because ASSERT_TRUE can only be used in a void function. The file is closed,
    // and so written out, when it goes out of scope.
    void writeFile(const QString &folderPath, const QString &name, const QByteArray &bytes)
    {
        QFile file(folderPath + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Shows a preview of fixed size without a window on the screen. Tests that must set a clock or
    // a theme before the first show build the view themselves.
    std::unique_ptr<WelcomePreviewView> shown(const QString &path)
    {
        auto view = std::make_unique<WelcomePreviewView>(*app, path);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(720, 640);
        view->show();
        return view;
    }

    // True once both lists have a value. A failed call gives an empty list and not a missing one,
    // so this also becomes true after an error and the waits below do not hang.
    static bool settled(const WelcomePreviewView &view)
    {
        return view.recentCommits().has_value() && view.branches().has_value();
    }

    std::unique_ptr<AppViewModel> app;
    QString repoPath;
};

struct ChipCase
{
    int branches;
    int chips;
    // The text of the label for the branches left out, or nothing when no such label may exist.
    std::optional<QString> more;
};

class WelcomePreviewChips : public WelcomePreviewTest, public testing::WithParamInterface<ChipCase> {};

TEST_P(WelcomePreviewChips, ShowsTheFirstEightBranchesInTheServicesOrder)
{
    // Index 2 is the current branch, so the mark is expected on the third chip; with no branches
    // at all there is nothing to mark.
    git.branchEntries = branchList(GetParam().branches, 2);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    // New children of a shown widget appear on the next turn.
    ManualScheduler::settle();

    QStringList expected;
    for (int i = 0; i < GetParam().chips; ++i)
        expected.append(u"branch-%1"_s.arg(i));
    EXPECT_EQ(chipNames(*view), expected);
    for (const BranchChip *chip : view->chips()) {
        EXPECT_EQ(chip->isCurrent(), chip->name() == u"branch-2"_s) << chip->name().toStdString();
        EXPECT_TRUE(chip->isVisible());
    }
    if (GetParam().more) {
        ASSERT_NE(view->moreBranchesLabel(), nullptr);
        EXPECT_EQ(view->moreBranchesLabel()->text(), *GetParam().more);
        EXPECT_TRUE(view->moreBranchesLabel()->isVisible());
    } else {
        // With nothing left out the label does not exist, which is more than being hidden.
        EXPECT_EQ(view->moreBranchesLabel(), nullptr);
    }
    EXPECT_EQ(view->noBranchesLabel()->isVisible(), GetParam().branches == 0);
    EXPECT_FALSE(view->branchesSpinner()->isVisible());
}

// The rows lie around the limit of eight: 12 branches leave 12 - 8 = 4 out, 9 leave one, 8 fit
// exactly and get no label, and none at all shows the text for no branches.
INSTANTIATE_TEST_SUITE_P(Rows, WelcomePreviewChips,
                         testing::Values(ChipCase{12, 8, u"+4 more"_s}, ChipCase{9, 8, u"+1 more"_s},
                                         ChipCase{8, 8, std::nullopt}, ChipCase{0, 0, std::nullopt}));

TEST_F(WelcomePreviewTest, LoadsTheHeaderReadmeAndCommitsOfARepository)
{
    writeFile(repoPath, u"README.md"_s, "# Orbit\n\nA *small* tool.\n");
    // Holding the open stops the load after the README and before the lists, which is the state
    // checked first.
    git.hold(u"open"_s);
    git.commitEntries = commitList(12, QDateTime::currentDateTimeUtc());
    auto view = shown(repoPath);

    // Loading: both lists wait, the name comes from the path.
    EXPECT_TRUE(view->branchesSpinner()->isVisible());
    EXPECT_TRUE(view->commitsSpinner()->isVisible());
    EXPECT_EQ(view->nameLabel()->text(), u"orbit"_s);
    EXPECT_EQ(view->pathLabel()->text(), repoPath);
    EXPECT_FALSE(view->branchLabel()->isVisible());
    // The open is asked for after the README has been read, so once it is held the content can be
    // compared without another wait.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));
    EXPECT_EQ(view->readmeContent(), u"# Orbit\n\nA *small* tool.\n"_s);
    EXPECT_TRUE(view->readmeView()->isVisible());
    EXPECT_FALSE(view->noReadmeLabel()->isVisible());
    EXPECT_FALSE(view->readmeNote()->isVisible());

    RepoEntry entry;
    entry.path = repoPath;
    entry.currentBranch = u"main"_s;
    git.finish(u"open"_s, 0, entry);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    EXPECT_TRUE(view->branchLabel()->isVisible());
    EXPECT_EQ(view->branchNameLabel()->text(), u"main"_s);
    // At most ten commits, in the service's order.
    const QList<QWidget *> rows = view->commitRows();
    // Twelve commits were offered, so ten rows show the limit at work.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(git.commitEntries.first().abbreviatedHash,
              rows.first()->findChild<QLabel *>(u"preview.commit.hash"_s)->text());
    EXPECT_EQ(rows.at(3)->findChild<QLabel *>(u"preview.commit.subject"_s)->text(), git.commitEntries.at(3).subject);
    EXPECT_EQ(rows.at(1)->findChild<QLabel *>(u"preview.commit.author"_s)->text(), u"Mira Okafor"_s);
    // Reading changes nothing and reports nothing.
    EXPECT_TRUE(sink.records().isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

TEST_F(WelcomePreviewTest, ADetachedHeadShowsNoBranch)
{
    git.hold(u"open"_s);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));
    RepoEntry entry;
    entry.path = repoPath;
    // A head hash without a current branch is how the entry describes a detached head.
    entry.headHash = u"a"_s.repeated(40);
    git.finish(u"open"_s, 0, entry);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    // The entry has to be there first; without this check a branch label hidden because nothing
    // was loaded would pass as well.
    ASSERT_TRUE(view->repoEntry().has_value());
    EXPECT_FALSE(view->branchLabel()->isVisible());
}

TEST_F(WelcomePreviewTest, APathThatIsNoRepositoryStillShowsItsReadme)
{
    // The name without an extension counts as a README too.
    writeFile(repoPath, u"README"_s, "plain notes\n");
    git.shouldThrowOnOpen = true;
    // The service could list three branches, so the empty chips below show that a failed open ends
    // the load before the lists are filled.
    git.branchEntries = branchList(3);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));

    EXPECT_EQ(view->repoEntry(), std::nullopt);
    EXPECT_EQ(view->nameLabel()->text(), u"orbit"_s);
    EXPECT_FALSE(view->branchLabel()->isVisible());
    EXPECT_TRUE(view->noBranchesLabel()->isVisible());
    EXPECT_TRUE(view->noCommitsLabel()->isVisible());
    // Said as a failure, never as an empty repository.
    EXPECT_EQ(view->noBranchesLabel()->text(), u"Could not read the repository: git open failed: repository not found"_s);
    // Both lists depend on the open, so both give the same reason.
    EXPECT_EQ(view->noCommitsLabel()->text(), view->noBranchesLabel()->text());
    EXPECT_TRUE(view->chips().isEmpty());
    EXPECT_EQ(view->readmeContent(), u"plain notes\n"_s);
    EXPECT_TRUE(view->readmeView()->isVisible());
    // No log line, toast or usage signal for the failed open.
    EXPECT_TRUE(sink.records().isEmpty());
    EXPECT_TRUE(app->toastManager().toasts().isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

TEST_F(WelcomePreviewTest, AFailedListingSaysWhy)
{
    // The history is held alone, so it can fail with a chosen message while the branches are
    // listed as usual.
    git.hold(u"commitHistory"_s);
    git.branchEntries = branchList(2);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"commitHistory"_s) == 1; }));
    git.fail(u"commitHistory"_s, 0, GitServiceError::commandFailed(u"log"_s, u"fatal: bad object"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    EXPECT_TRUE(view->noCommitsLabel()->isVisible());
    EXPECT_EQ(view->noCommitsLabel()->text(), u"Could not read the commits: git log failed: fatal: bad object"_s);
    // The other list is not affected.
    EXPECT_EQ(chipNames(*view), (QStringList{u"branch-0"_s, u"branch-1"_s}));
    EXPECT_TRUE(sink.records().isEmpty());
}

TEST_F(WelcomePreviewTest, ALongReadmeIsCutWithANoteAndOtherNamesAreNotRead)
{
    QByteArray lines;
    // One line more than the limit of 1500. The last has no newline, so the file has exactly 1501
    // lines.
    for (int i = 1; i <= 1501; ++i)
        lines += "line " + QByteArray::number(i) + (i < 1501 ? "\n" : "");
    writeFile(repoPath, u"README.md"_s, lines);
    const QString other = folder(u"other"_s);
    writeFile(other, u"README.rst"_s, "not read\n");

    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    EXPECT_TRUE(view->readmeTruncated());
    EXPECT_TRUE(view->readmeNote()->isVisible());
    EXPECT_EQ(view->readmeNote()->text(), u"Only the first 1500 lines are shown."_s);
    EXPECT_TRUE(view->readmeContent()->endsWith(u"line 1500"_s));

    view->setRepoPath(other);
    // The change of path clears both lists at once, so this waits for the second load and is not
    // satisfied by the first one's results.
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    EXPECT_EQ(view->readmeContent(), std::nullopt);
    EXPECT_TRUE(view->noReadmeLabel()->isVisible());
    EXPECT_FALSE(view->readmeView()->isVisible());
    EXPECT_FALSE(view->readmeNote()->isVisible());
}

TEST_F(WelcomePreviewTest, AnotherPathReturnsToLoadingButKeepsTheReadmeUntilTheNewOneIsRead)
{
    writeFile(repoPath, u"README.md"_s, "first\n");
    const QString second = folder(u"second"_s);
    writeFile(second, u"README.md"_s, "second\n");
    git.branchEntries = branchList(2);
    git.commitEntries = commitList(2, QDateTime::currentDateTimeUtc());
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));

    // A read that ends before the view awaits it is taken at once, so the new README is kept
    // from being read until the loading state has been looked at: it queues behind a blocked pool.
    struct BlockedPool
    {
        QThreadPool &pool = *QThreadPool::globalInstance();
        // Read while the members are initialised, before the constructor's body lowers the limit,
        // so the destructor can put back the real value.
        const int threads = pool.maxThreadCount();
        Gate gate;
        BlockedPool()
        {
            pool.setMaxThreadCount(1);
            // The one thread allowed now waits at the gate, so work started after this stays in
            // the queue.
            pool.start([waiter = gate.waiter()] { waiter.wait(); });
        }
        ~BlockedPool()
        {
            // The gate opens before the thread count is restored, which frees the waiting thread
            // and lets the queued read run.
            gate.open();
            pool.setMaxThreadCount(threads);
        }
    };
    // Kept in a unique_ptr so the pool can be freed in the middle of the test, and is also freed
    // if an assertion leaves the test early.
    auto blocked = std::make_unique<BlockedPool>();
    view->setRepoPath(second);
    // The old README stays while everything else about the first path is already gone, so the page
    // does not go blank between two paths.
    EXPECT_EQ(view->readmeContent(), u"first\n"_s);
    EXPECT_EQ(view->repoEntry(), std::nullopt);
    EXPECT_TRUE(view->branchesSpinner()->isVisible());
    EXPECT_TRUE(view->commitsSpinner()->isVisible());
    EXPECT_TRUE(view->chips().isEmpty());
    EXPECT_TRUE(view->commitRows().isEmpty());
    EXPECT_EQ(view->nameLabel()->text(), u"second"_s);
    // Frees the pool: the queued read of the second README can now run and the load goes on.
    blocked.reset();
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    EXPECT_EQ(view->readmeContent(), u"second\n"_s);
}

// The first path's answers may come after the second path's, or before them: either way the
// preview ends on the second path.
class WelcomePreviewRace : public WelcomePreviewTest, public testing::WithParamInterface<bool> {};

TEST_P(WelcomePreviewRace, EndsOnTheCurrentPathWhateverOrderTheAnswersComeIn)
{
    // True means the second path is answered first and the first path's answer comes too late;
    // false means the first path's answer arrives while the second is still loading.
    const bool firstAnswersLast = GetParam();
    const QString second = folder(u"second"_s);
    git.hold(u"branches"_s);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"branches"_s) == 1; }));
    // The arguments confirm that call 0 belongs to the first path, and further down that call 1
    // belongs to the second; the answers are given by these indexes.
    EXPECT_EQ(git.heldCall(u"branches"_s, 0).arguments, QStringList{repoPath});

    view->setRepoPath(second);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"branches"_s) == 2; }));
    EXPECT_EQ(git.heldCall(u"branches"_s, 1).arguments, QStringList{second});

    const auto answerFirst = [&] { git.finish(u"branches"_s, 0, localBranches({u"first-a"_s, u"first-b"_s})); };
    if (!firstAnswersLast) {
        answerFirst();
        ManualScheduler::settle();
        // Dropped: the second path's list is still loading.
        EXPECT_EQ(view->branches(), std::nullopt);
        EXPECT_TRUE(view->chips().isEmpty());
    }
    git.finish(u"branches"_s, 1, localBranches({u"second-a"_s}));
    ASSERT_TRUE(serveEventsUntil([&] { return view->branches().has_value(); }));
    if (firstAnswersLast) {
        answerFirst();
        // Gives the late answer time to arrive. Without this the checks below could pass before it
        // had a chance to overwrite the chips.
        ManualScheduler::settle();
    }
    EXPECT_EQ(chipNames(*view), QStringList{u"second-a"_s});
    EXPECT_EQ(view->repoEntry()->path, second);
    EXPECT_EQ(view->nameLabel()->text(), u"second"_s);
}

// Runs the test once for each order of the answers.
INSTANTIATE_TEST_SUITE_P(Orders, WelcomePreviewRace, testing::Bool());

TEST_F(WelcomePreviewTest, OpenWorksAtAnyMomentOfTheLoad)
{
    git.hold(u"open"_s);
    auto view = shown(repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));
    // The preview's own open is still held.
    EXPECT_TRUE(view->openButton()->isEnabled());
    QTest::mouseClick(view->openButton(), Qt::LeftButton);
    // The second held open comes from the button and goes through the model; the first is still
    // the preview's own.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 2; }));
    EXPECT_EQ(git.heldCall(u"open"_s, 1).arguments, QStringList{repoPath});
    // Call 1 is answered and call 0 stays held, so the model reaches its working mode without
    // waiting for the preview. TearDown fails the call left over.
    answerOpen(1, repoPath);
    ASSERT_TRUE(serveEventsUntil([&] { return app->mode() == AppMode::working; }));
}

// A date shown as "33 sec. ago" moves on while the preview is open, each time it would read
// differently rather than once a minute; a hidden preview keeps no timer.
TEST_F(WelcomePreviewTest, CommitDatesMoveOnWhenTheyWouldReadDifferently)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    // Captured by reference below, so assigning to it moves the time the view sees.
    QDateTime clock = now;
    git.commitEntries = commitList(2, now.addSecs(-33));
    auto view = std::make_unique<WelcomePreviewView>(*app, repoPath);
    // Set before the view is shown, so the first load already reads the test's time and not the
    // real one.
    view->setClock([&clock] { return clock; });
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));

    const auto dateText = [&](int row) {
        return view->commitRows().value(row)->findChild<QLabel *>(u"preview.commit.date"_s)->text();
    };
    // The first commit is 33 seconds old. The second is 33 + 5400 = 5433 seconds old, an hour and
    // a half, and reads as one hour.
    EXPECT_EQ(dateText(0), u"33 sec. ago"_s);
    EXPECT_EQ(dateText(1), u"1 hr. ago"_s);
    // It reads "34 sec. ago" one second from the (fixed) clock's now.
    ASSERT_TRUE(view->dateTimer().isActive());
    // The timer follows the row that changes soonest: the first changes in a second, the second
    // not for many minutes. The tolerance allows for rounding of the interval.
    EXPECT_NEAR(view->dateTimer().interval(), 1000, 50);

    clock = now.addSecs(1);
    // The timeout is raised by hand through the meta-object, so the test neither waits for real
    // time nor depends on it. The cast is needed because the accessor gives a const timer.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&view->dateTimer()), "timeout");
    EXPECT_EQ(dateText(0), u"34 sec. ago"_s);
    ASSERT_TRUE(view->dateTimer().isActive()) << "the next second is waited for";
    EXPECT_NEAR(view->dateTimer().interval(), 1000, 50);

    // 5 min. 40 sec. old: it reads "6 min. ago" in 20 seconds.
    clock = now.addSecs(5 * 60 + 7);
    // The commit was 33 seconds old at the start and 307 have passed, so it is 340 seconds old.
    // Six minutes are 360, which leaves the 20 seconds expected of the timer.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&view->dateTimer()), "timeout");
    EXPECT_EQ(dateText(0), u"5 min. ago"_s);
    ASSERT_TRUE(view->dateTimer().isActive());
    EXPECT_NEAR(view->dateTimer().interval(), 20'000, 100);

    view->hide();
    EXPECT_FALSE(view->dateTimer().isActive());
}

TEST_F(WelcomePreviewTest, Screenshots)
{
    writeFile(repoPath, u"README.md"_s,
              "# Orbit\n\nA small **command-line** tool that keeps satellites of your dotfiles in sync. "
              "See [the docs](https://example.org/orbit).\n\n## Install\n\n```sh\nmake && sudo make install\n```\n\n"
              "- Fast\n- Quiet\n- `--dry-run` everywhere\n");
    git.branchEntries = branchList(12, 0);
    // Index 0 is the branch marked as current, and its name matches the current branch of the
    // entry given below.
    git.branchEntries[0].name = u"main"_s;
    git.branchEntries[1].name = u"feature/sidebar-search"_s;
    git.branchEntries[3].name = u"fix/stash-without-message"_s;
    git.commitEntries = commitList(10, QDateTime::currentDateTimeUtc().addSecs(-600));
    // Held so that the test can answer with an entry that names the current branch for the header.
    git.hold(u"open"_s);
    // The pane takes its colours from its window's theme, as in the program.
    TestThemeEngine theme;
    auto view = shown(repoPath);
    WindowTheme::attach(view.get(), &theme.engine());
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));
    RepoEntry entry;
    entry.path = repoPath;
    entry.currentBranch = u"main"_s;
    git.finish(u"open"_s, 0, entry);
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    // The README is laid out on a worker thread, again for each scheme.
    const auto readmeShown = [&] { return !view->readmeView()->isBuilding(); };
    view->resize(720, 900);
    for (const auto &[scheme, name] : {std::pair{ColorScheme::light, u"welcome-preview-light"_s},
                                       std::pair{ColorScheme::dark, u"welcome-preview-dark"_s}}) {
        setScheme(*view, scheme);
        // A change of scheme starts a new layout of the README; a picture taken before it ends
        // could miss the text.
        ASSERT_TRUE(serveEventsUntil(readmeShown));
        saveScreenshot(*view, name);
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*view, QPoint(8, 8)), theme->tokens(scheme).window));
    }
    EXPECT_TRUE(view->readmeView()->toPlainText().contains(u"command-line"_s));
    EXPECT_EQ(view->chips().size(), 8);
}

// A repository whose branch waits for its first commit has an empty history of its own: the preview
// says so plainly, as for any repository without commits, and reports no failure.
TEST_F(WelcomePreviewTest, ABranchWithoutCommitsShowsAnEmptyHistory)
{
    TempRepo repo;
    // Points HEAD at a branch that does not exist yet, which is the state of a repository before
    // its first commit. The file added below is staged but never committed.
    repo.git({u"symbolic-ref"_s, u"HEAD"_s, u"refs/heads/trunk"_s});
    repo.write(u"README.md"_s, "# Orbit\n\nNothing committed yet.\n");
    repo.git({u"add"_s, u"README.md"_s});
    // The real service runs the git program on the repository, because the point is how its answer
    // for a branch without commits is read.
    auto native = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                     Preferences::shared());
    // A second application model over the real service, declared before the view because the view
    // refers to it until the end of the test.
    const auto overGit =
        std::make_unique<AppViewModel>(native, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    TestThemeEngine theme;
    WelcomePreviewView view(*overGit, repo.path());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(720, 640);
    view.show();
    WindowTheme::attach(&view, &theme.engine());
    // The README is laid out separately from the lists, so the screenshots need both to be
    // finished.
    ASSERT_TRUE(serveEventsUntil([&] { return settled(view) && !view.readmeView()->isBuilding(); }));

    saveLightAndDarkScreenshots(view, u"welcome-preview-unborn-branch"_s, QSize(720, 640));
    // An empty list and not a missing value: the history was read and holds nothing.
    EXPECT_EQ(view.recentCommits(), QList<CommitEntry>());
    EXPECT_TRUE(view.noCommitsLabel()->isVisible());
    EXPECT_EQ(view.noCommitsLabel()->text(), u"No commits yet"_s);
    // The branch has a name although it has no commit to point at.
    EXPECT_EQ(view.branchNameLabel()->text(), u"trunk"_s);
    EXPECT_TRUE(view.branchLabel()->isVisible());
}

// The git program of the settings cannot be run: the preview says so where the lists would be.
TEST_F(WelcomePreviewTest, ScreenshotsOfAProgramThatCannotBeRun)
{
    writeFile(repoPath, u"README.md"_s, "# Orbit\n\nDotfiles in sync.\n");
    git.hold(u"open"_s);
    TestThemeEngine theme;
    auto view = shown(repoPath);
    WindowTheme::attach(view.get(), &theme.engine());
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));
    // Kept in one place because the same text is put into the error and then expected, unchanged,
    // after the preview's own prefix.
    const QString reason = u"The git program chosen in Settings \u25B8 Git \u25B8 Git Instance was not found: "
                           u"/nonexistent/git. Choose another one there."_s;
    // An error of starting the program, not of a git command: the text shown has no "git ...
    // failed" part in it.
    git.fail(u"open"_s, 0, ProcessLaunchError(reason));
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    saveLightAndDarkScreenshots(*view, u"welcome-preview-no-git"_s, QSize(720, 700));
    EXPECT_EQ(view->noBranchesLabel()->text(), u"Could not read the repository: "_s + reason);
    EXPECT_EQ(view->noCommitsLabel()->text(), u"Could not read the repository: "_s + reason);
    EXPECT_TRUE(view->noCommitsLabel()->isVisible());
}

// Under a theme other than the default, the pane is the theme's window with the theme's text, in
// light and in dark, like the welcome screen around it.
TEST_F(WelcomePreviewTest, DrawsInTheThemesColours)
{
    // Three commits leave the lower part of the page empty, which the second colour probe relies
    // on.
    git.commitEntries = commitList(3, QDateTime::currentDateTimeUtc().addSecs(-600));
    TestThemeEngine theme;
    theme->preview(TovikTheme::shoq());
    auto view = std::make_unique<WelcomePreviewView>(*app, repoPath);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    // The theme is attached before the first show, so the view never has to be drawn without it.
    WindowTheme::attach(view.get(), &theme.engine());
    view->resize(720, 640);
    view->show();
    ASSERT_TRUE(serveEventsUntil([&] { return settled(*view); }));
    saveLightAndDarkScreenshots(*view, u"welcome-preview-themed"_s, QSize(720, 640));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setScheme(*view, scheme);
        const ThemeTokens &tokens = theme->tokens(scheme);
        // The margin left of the folder symbol and the empty page under the commits.
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*view, QPoint(8, 8)), tokens.window));
        // Halfway across the width of 720 and eight pixels above the lower edge, below the last
        // commit.
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*view, QPoint(360, view->height() - 8)), tokens.window));
        auto *name = view->findChild<QLabel *>(u"preview.name"_s);
        ASSERT_NE(name, nullptr);
        // Text colour is read from the palette, since the smoothed edges of letters make a single
        // pixel of text unreliable.
        EXPECT_EQ(name->palette().color(QPalette::WindowText), tokens.fg);
    }
}

} // namespace
