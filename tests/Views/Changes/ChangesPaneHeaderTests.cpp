/*
 * Exercises the header of the changes pane with a real view model over a fake git service: the
 * Discard All button and its question, the filter field and the switch between list and tree. The
 * fake can hold calls of a given name until the test finishes them, which makes the order and
 * number of discards visible. Tests fill the model before or after build(), press buttons through
 * the widgets and read the result from the model or the held calls. Calls still held at the end
 * are failed before the fixture's members go away.
 */
#include "Views/Changes/ChangesPaneHeader.h"

#include "ViewModels/ChangesPaneViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/FileChangeSamples.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Puts the change in the first of the two status slots and uses the path as the id; changedInTree
// further down swaps the slots.
FileChange modifiedAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

using FileChangeSamples::untrackedAt;

// Keeps the order of the files, so comparing the result checks the order as well.
QStringList paths(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.path);
    return out;
}

class ChangesPaneHeaderTest : public testing::Test
{
protected:
    ChangesPaneHeaderTest() { repo.path = u"/r"_s; }
    ~ChangesPaneHeaderTest() override
    {
        // Ends the calls a test left held and runs what was waiting for them, while the model and
        // the header still exist.
        git.failPending();
        ManualScheduler::settle();
    }

    void build()
    {
        header = std::make_unique<ChangesPaneHeader>(&model);
        header->resize(320, 80);
        header->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(header.get()));
    }

    // Finds the answer button by its object name and clicks it, then settles the scheduler so that
    // work started by the click is under way on return. The alert must be open.
    void press(const QString &button)
    {
        QMessageBox *alert = header->discardAllConfirmation();
        ASSERT_NE(alert, nullptr);
        auto *target = alert->findChild<QPushButton *>(button);
        ASSERT_NE(target, nullptr);
        target->click();
        ManualScheduler::settle();
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // Another name for the service the model shares; it is bound to the pointer above and so has
    // to follow it.
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ChangesPaneViewModel model{gitService, repo};
    std::unique_ptr<ChangesPaneHeader> header;
};

// An empty filter means that the search is not opened at all.
struct DiscardEnabledCase
{
    std::string name;
    QList<FileChange> unstaged;
    QList<FileChange> staged;
    QString filter;
    bool enabled;
};

void PrintTo(const DiscardEnabledCase &row, std::ostream *os) { *os << row.name; }

class DiscardAllEnabled : public ChangesPaneHeaderTest, public testing::WithParamInterface<DiscardEnabledCase>
{
};

} // namespace

TEST_P(DiscardAllEnabled, FollowsTheUnfilteredLists)
{
    build();
    // The lists are set after the header is built, so the button has to react to the change and
    // not merely start out right.
    model.setUnstagedFiles(GetParam().unstaged);
    model.setStagedFiles(GetParam().staged);
    // The two assertions show that the filter really hides everything: "zzz" matches no path, so a
    // button that looked at the filtered lists would be disabled for a.txt.
    if (!GetParam().filter.isEmpty()) {
        model.toggleSearch();
        model.setSearchText(GetParam().filter);
        ASSERT_TRUE(model.filteredUnstagedFiles().isEmpty());
        ASSERT_TRUE(model.filteredStagedFiles().isEmpty());
    }
    EXPECT_EQ(header->discardAllButton()->isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DiscardAllEnabled,
    testing::Values(DiscardEnabledCase{"no_change", {}, {}, {}, false},
                    DiscardEnabledCase{"one_untracked", {untrackedAt(u"new.txt"_s)}, {}, {}, true},
                    DiscardEnabledCase{"staged_only", {}, {modifiedAt(u"s.txt"_s)}, {}, true},
                    DiscardEnabledCase{"filter_hides_all", {modifiedAt(u"a.txt"_s)}, {}, u"zzz"_s, true}),
    [](const testing::TestParamInfo<DiscardEnabledCase> &info) { return info.param.name; });

TEST_F(ChangesPaneHeaderTest, ConfirmedDiscardAllCoversFilesTheFilterHides)
{
    // With discards held, a file's discard stays unfinished until the test says so.
    git.hold(u"discardChanges"_s);
    // Discard All discards what git has when its turn comes: here what the rows show.
    git.fileChanges = {modifiedAt(u"src/main.c"_s), modifiedAt(u"lib/util.c"_s)};
    model.setUnstagedFiles(git.fileChanges);
    build();
    model.toggleSearch();
    // Leaves src/main.c in sight and hides lib/util.c; both must still be discarded.
    model.setSearchText(u"main"_s);
    header->discardAllButton()->click();
    EXPECT_EQ(header->discardAllConfirmation()->text(), u"Discard All Changes"_s);
    EXPECT_EQ(header->discardAllConfirmation()->informativeText(),
              u"Are you sure you want to discard all changes? This cannot be undone."_s);
    press(u"alert.confirm"_s);
    // One file after the other.
    QStringList discarded;
    for (int i = 0; i < 2; ++i) {
        // Finished calls stay in the count: it must be exactly 1 at first, although two files
        // wait, and reach 2 only after the first call was finished. A parallel discard would start
        // with 2.
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"discardChanges"_s) == i + 1; }));
        discarded.append(git.heldCall(u"discardChanges"_s, i).arguments.value(1));
        git.finish(u"discardChanges"_s, i);
    }
    // Which file goes first is not part of the rule, so the paths are sorted before comparing.
    discarded.sort();
    EXPECT_EQ(discarded, (QStringList{u"lib/util.c"_s, u"src/main.c"_s}));
}

// The question asks about the files listed as it opens: a file the list gains while it is open
// (a refresh behind it) is not discarded by its answer.
TEST_F(ChangesPaneHeaderTest, ConfirmedDiscardAllDiscardsTheFilesListedWhenAsked)
{
    const auto changedInTree = [](const QString &path) {
        FileChange file = modifiedAt(path);
        file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
        return file;
    };
    git.hold(u"discardChanges"_s);
    model.setUnstagedFiles({changedInTree(u"src/main.c"_s)});
    build();
    header->discardAllButton()->click();
    // Git and the model both gain lib/util.c while the question is open, so an answer that read
    // either list afresh would discard it too.
    git.fileChanges = {changedInTree(u"src/main.c"_s), changedInTree(u"lib/util.c"_s)};
    model.setUnstagedFiles(git.fileChanges);
    press(u"alert.confirm"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"discardChanges"_s) == 1; }));
    EXPECT_EQ(git.heldCall(u"discardChanges"_s, 0).arguments.value(1), u"src/main.c"_s);
    git.finish(u"discardChanges"_s, 0);
    // Waiting for the whole run to end is what gives the last check its force: a second discard
    // would have been requested by then.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isDiscardingAll(); }));
    EXPECT_EQ(git.heldCount(u"discardChanges"_s), 1);
}

TEST_F(ChangesPaneHeaderTest, CancelledDiscardAllChangesNothing)
{
    git.hold(u"discardChanges"_s);
    model.setUnstagedFiles({modifiedAt(u"a.txt"_s)});
    build();
    header->discardAllButton()->click();
    press(u"alert.cancel"_s);
    // press() has already settled the scheduler, so a discard set off by the answer would be held
    // by now.
    EXPECT_EQ(git.heldCount(u"discardChanges"_s), 0);
    EXPECT_FALSE(model.isDiscardingAll());
    EXPECT_EQ(paths(model.unstagedFiles()), QStringList{u"a.txt"_s});
    EXPECT_EQ(header->discardAllConfirmation(), nullptr);
}

TEST_F(ChangesPaneHeaderTest, TheFilterFieldFollowsTheModel)
{
    model.setUnstagedFiles({modifiedAt(u"src/main.c"_s), modifiedAt(u"lib/Src.h"_s), modifiedAt(u"README"_s)});
    build();
    EXPECT_EQ(header->filterField(), nullptr);
    EXPECT_EQ(header->filterButton()->accessibleName(), u"Filter changes"_s);

    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    EXPECT_TRUE(model.isSearchActive());
    ASSERT_NE(header->filterField(), nullptr);
    EXPECT_EQ(header->filterButton()->accessibleName(), u"Hide filter"_s);
    EXPECT_EQ(header->filterField()->placeholderText(), u"Filter changes..."_s);
    // Opening the filter by mouse leaves the focus where it was; keyClicks sends its events to the
    // field directly and works without it.
    EXPECT_FALSE(header->filterField()->hasFocus());

    // Upper-case input matches "src" and "Src" alike, in the folder as well as in the file name;
    // README is left out.
    QTest::keyClicks(header->filterField(), u"SRC"_s);
    EXPECT_EQ(model.searchText(), u"SRC"_s);
    EXPECT_EQ(paths(model.filteredUnstagedFiles()), (QStringList{u"src/main.c"_s, u"lib/Src.h"_s}));

    // Closing the filter also lifts it, so the three files are listed again.
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    EXPECT_EQ(header->filterField(), nullptr);
    EXPECT_EQ(model.filteredUnstagedFiles().size(), 3);

    // Whoever shows the filter, it comes back empty.
    model.toggleSearch();
    ASSERT_NE(header->filterField(), nullptr);
    EXPECT_EQ(header->filterField()->text(), QString());
    model.setSearchActive(false);
    EXPECT_EQ(header->filterField(), nullptr);
    EXPECT_EQ(header->filterButton()->accessibleName(), u"Filter changes"_s);
}

TEST_F(ChangesPaneHeaderTest, TheSwitchWritesTheDisplayModeAtOnce)
{
    build();
    EXPECT_TRUE(header->listButton()->isChecked());
    QTest::mouseClick(header->treeButton(), Qt::LeftButton);
    EXPECT_EQ(model.displayMode(), ChangesDisplayMode::tree);
    // The other direction: a mode set on the model moves the checked state of both buttons without
    // a click.
    model.setDisplayMode(ChangesDisplayMode::list);
    EXPECT_TRUE(header->listButton()->isChecked());
    EXPECT_FALSE(header->treeButton()->isChecked());
}
