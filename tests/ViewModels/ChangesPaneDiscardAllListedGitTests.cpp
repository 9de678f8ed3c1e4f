/*
 * Runs Discard All through the view model on a real temporary repository, then compares git's
 * status, the file contents and the toasts. Each table row edits the tree, lets the pane refresh,
 * edits the tree again without a refresh, and only then asks for the discard, so the pane's lists
 * are older than the tree. The last test moves that second edit into the discard itself, with a
 * wrapper script that halts one status call. Both kinds wait for isDiscardingAll() to clear before
 * reading results, because the discard goes on after the call returns.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/ProcessGate.h"
#include "support/ScriptFolder.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Discard All throws away the changes of the files the pane listed when it was asked, whatever
// git has made of them since, and keeps the files that changed after it was asked.

namespace {

class DiscardAllListed : public testing::Test
{
protected:
    // Both files are committed before a test edits anything, so status() starts empty and later
    // shows just the test's own changes.
    DiscardAllListed()
    {
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        repo.commitAll(u"base"_s);
        model->setToastManager(&toasts);
    }
    // A destructor body runs before the members are destroyed, so the work being settled still
    // finds the repository, the service and the model alive.
    ~DiscardAllListed() override { settleGitWork(); }

    void discardAll()
    {
        model->discardAll();
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
        settleGitWork();
    }

    // With -uall git names each untracked file instead of its folder, so nf2/x is listed as itself
    // and not as nf2/.
    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }

    TempRepo repo;
    std::shared_ptr<SubprocessExecutor> executor = std::make_shared<SubprocessExecutor>(Preferences::shared());
    std::shared_ptr<NativeGitService> gitService = std::make_shared<NativeGitService>(executor, Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    // Declared last and therefore destroyed first: the model holds a pointer to toasts, which in
    // turn is built from scheduler.
    std::unique_ptr<ChangesPaneViewModel> model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
};

struct ListedCase
{
    const char *name;
    // The working tree the pane lists.
    std::function<void(const TempRepo &)> listed;
    // Made in a terminal before the answer.
    std::function<void(const TempRepo &)> since;
    // The exact porcelain output, with both status letters and the final line feed; an empty
    // string means a clean tree.
    QString status;
    // Files that must be there afterwards, with their content.
    QList<std::pair<QString, QByteArray>> kept;
    // Compared as a whole list, so an empty one demands that no toast was shown.
    QStringList toasts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListedCase; failures then print the row's name.
void PrintTo(const ListedCase &row, std::ostream *os) { *os << row.name; }

class DiscardAllListedCases : public DiscardAllListed, public testing::WithParamInterface<ListedCase>
{
};

// The test calls since unconditionally, and an empty std::function would throw, so a row without
// later changes passes this.
void nothing(const TempRepo &) {}

void editA(const TempRepo &repo)
{
    repo.write(u"a.txt"_s, "mine\n");
}

} // namespace

TEST_P(DiscardAllListedCases, DiscardsTheListedFilesAndKeepsWhatChangedSince)
{
    const ListedCase &c = GetParam();
    c.listed(repo);
    QCoro::waitFor(model->refreshStatus());
    // Must come after the refresh: run earlier, these changes would be listed too and the discard
    // would take them.
    c.since(repo);
    discardAll();

    EXPECT_EQ(status(), c.status);
    for (const auto &[path, content] : c.kept)
        EXPECT_EQ(repo.read(path), content) << path.toStdString();
    EXPECT_EQ(toastMessages(toasts), c.toasts);
}

// Counts in the notices are files, not paths: the rename row moves a.txt to moved.txt and still
// expects one discarded file.
INSTANTIATE_TEST_SUITE_P(
    Changes, DiscardAllListedCases,
    testing::Values(
        ListedCase{"NewFilesAFolderAndAStagedChangeAppearBeforeTheAnswer", editA,
                   [](const TempRepo &repo) {
                       repo.write(u"u3.txt"_s, "u3\n");
                       repo.write(u"nf2/x"_s, "x\n");
                       repo.write(u"b.txt"_s, "staged\n");
                       repo.git({u"add"_s, u"b.txt"_s});
                   },
                   u"M  b.txt\n?? nf2/x\n?? u3.txt\n"_s,
                   {{u"a.txt"_s, "a\n"}, {u"u3.txt"_s, "u3\n"}, {u"nf2/x"_s, "x\n"}, {u"b.txt"_s, "staged\n"}},
                   {u"Discarded 1 file(s). 3 file(s) changed since you were asked were kept."_s}},
        ListedCase{"ListedFilesStagedMeanwhileAreDiscarded",
                   [](const TempRepo &repo) {
                       editA(repo);
                       repo.write(u"new.txt"_s, "new\n");
                   },
                   [](const TempRepo &repo) {
                       repo.write(u"a.txt"_s, "mine, more\n");
                       // Staging turns new.txt from untracked into added, yet its path was listed,
                       // so it goes as well and no notice appears.
                       repo.git({u"add"_s, u"-A"_s});
                   },
                   u""_s, {{u"a.txt"_s, "a\n"}}, {}},
        ListedCase{"AListedRenameComesBackWhole",
                   [](const TempRepo &repo) { repo.git({u"mv"_s, u"a.txt"_s, u"moved.txt"_s}); },
                   [](const TempRepo &repo) { repo.write(u"b.txt"_s, "edited\n"); }, u" M b.txt\n"_s,
                   {{u"a.txt"_s, "a\n"}, {u"b.txt"_s, "edited\n"}},
                   {u"Discarded 1 file(s). 1 file(s) changed since you were asked were kept."_s}},
        ListedCase{"OnlyChangesMadeSinceAreLeft", editA,
                   [](const TempRepo &repo) {
                       // The only listed file is back at its committed content, so nothing is left
                       // to discard and the notice has its other wording.
                       repo.git({u"checkout"_s, u"--"_s, u"a.txt"_s});
                       repo.write(u"u3.txt"_s, "u3\n");
                   },
                   u"?? u3.txt\n"_s, {{u"u3.txt"_s, "u3\n"}},
                   {u"Nothing was discarded: 1 file(s) changed since you were asked were kept"_s}},
        ListedCase{"NothingChangedSince",
                   [](const TempRepo &repo) {
                       editA(repo);
                       repo.write(u"u3.txt"_s, "u3\n");
                       repo.write(u"b.txt"_s, "staged\n");
                       repo.git({u"add"_s, u"b.txt"_s});
                   },
                   nothing, u""_s, {{u"a.txt"_s, "a\n"}, {u"b.txt"_s, "b\n"}}, {}}),
    [](const testing::TestParamInfo<ListedCase> &info) { return std::string(info.param.name); });

namespace {

// A git whose next status, once armed, waits at a gate: the discard's own reading of the tree.
class GatedStatusGit
{
public:
    GatedStatusGit()
    {
        const QByteArray git = QFile::encodeName(QStandardPaths::findExecutable(u"git"_s));
        // Moving armed to taken succeeds for one process only, so a single status call is held
        // while other git runs pass straight through. The held one creates started, blocks reading
        // the gate, then runs the real git with its arguments unchanged.
        m_scripts.write(u"git"_s, "for a in \"$@\"; do\n"
                                  "  if [ \"$a\" = status ] && mv " + m_scripts.shellPath(u"armed"_s) + " "
                                      + m_scripts.shellPath(u"taken"_s) + " 2>/dev/null; then\n"
                                      "    : > " + m_scripts.shellPath(u"started"_s) + "\n"
                                      "    read line < " + m_scripts.shellPath(u"gate"_s) + "\n"
                                      "    break\n"
                                      "  fi\n"
                                      "done\n"
                                      "exec '" + git + "' \"$@\"\n");
    }

    // A test that stopped early still lets its git go.
    ~GatedStatusGit()
    {
        if (started() && !m_released)
            release();
    }

    QString path() const { return m_scripts.path(u"git"_s); }
    void arm() const { m_scripts.write(u"armed"_s, "", false); }
    bool started() const { return m_scripts.exists(u"started"_s); }
    void release()
    {
        m_released = true;
        m_gate.release();
    }

private:
    ScriptFolder m_scripts;
    // Built from a path in m_scripts, so it must be declared after it.
    ProcessGate m_gate{m_scripts.path(u"gate"_s)};
    bool m_released = false;
};

} // namespace

// A file written while "Discarding all changes…" shows, before git reads the tree, was never
// listed: it stays, and the notice counts it.
TEST_F(DiscardAllListed, AFileWrittenWhileItRunsIsKept)
{
    GatedStatusGit gated;
    executor->setGitPath(gated.path());
    editA(repo);
    QCoro::waitFor(model->refreshStatus());
    // Armed only now, or the refresh above would use up the hold and wait at the gate itself.
    gated.arm();
    model->discardAll();
    ASSERT_TRUE(serveEventsUntil([&] { return gated.started(); }));
    EXPECT_TRUE(model->isDiscardingAll());
    // The script has announced itself but not yet run the real git, so this file is sure to be in
    // the status the discard reads.
    repo.write(u"late.txt"_s, "late\n");
    gated.release();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    settleGitWork();

    EXPECT_EQ(status(), u"?? late.txt\n"_s);
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Discarded 1 file(s). 1 file(s) changed since you were asked were kept."_s});
}
