/*
 * Drives AppViewModel through its public calls and checks the traces they leave in the model, the
 * stored list, the log and the toasts. It covers the stack of running activities, the list of
 * recent repositories and the validation that prunes that list. The recents tests seed the stored
 * value before building a model, because the list is loaded during construction. Validation tests
 * hold git's "open" calls and answer them by index, which fixes the order of events, then serve
 * the event loop until the result shows. The last test covers the clean-up of error text.
 */
#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Support/ToastErrorText.h"

#include <QtCore/QSettings>

using namespace Qt::StringLiterals;

namespace {

// Each push and pop sends the signal, even when the visible text stays the same: popping the older
// entry sends "Pushing…" again as the third message, and popping an id that is already gone still
// sends the fifth.
TEST_F(AppViewModelTest, ActivityStackShowsTheNewestRunningActivity)
{
    auto model = makeModel();
    QList<std::optional<QString>> shown;
    QObject::connect(model.get(), &AppViewModel::activityMessageChanged,
                     [&](const std::optional<QString> &message) { shown.append(message); });

    const QUuid a = model->pushActivity(u"Fetching…"_s);
    const QUuid b = model->pushActivity(u"Pushing…"_s);
    EXPECT_EQ(model->activityMessage(), u"Pushing…"_s);
    // Entries leave by id and not by position, so the older activity can end first while the newer
    // one stays on show.
    model->popActivity(a);
    EXPECT_EQ(model->activityMessage(), u"Pushing…"_s);
    model->popActivity(b);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    EXPECT_TRUE(model->activityStack().isEmpty());
    model->popActivity(b);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    EXPECT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.at(2), u"Pushing…"_s);
}

// Equal texts must not be merged. After the second is popped the message reads the same as before,
// so only the id shows which entry is left.
TEST_F(AppViewModelTest, TwoPushesOfOneTextAreTwoEntries)
{
    auto model = makeModel();
    const QUuid first = model->pushActivity(u"Amending…"_s);
    const QUuid second = model->pushActivity(u"Amending…"_s);
    EXPECT_NE(first, second);
    model->popActivity(second);
    EXPECT_EQ(model->activityMessage(), u"Amending…"_s);
    ASSERT_EQ(model->activityStack().size(), 1);
    EXPECT_EQ(model->activityStack().first().id, first);
}

TEST_F(AppViewModelTest, LoadsEveryStoredPathAsItStands)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(u"/nowhere/repo-%1"_s.arg(i));
    // Forty paths plus a repeat of the first make 41 entries, which is the count expected in the
    // load line.
    many.append(many.first());
    preferences->setValue(AppViewModel::recentsKey, many);
    AppViewModel model(gitService, *preferences, scheduler);

    // No cut to 30 and no duplicate removal at load; only path-only entries.
    EXPECT_EQ(paths(model.recentRepositories()), many);
    EXPECT_EQ(model.recentRepositories().first().state, RepositoryState::clean);
    EXPECT_FALSE(model.recentRepositories().first().gitDirPath.has_value());
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=recents.loaded count=41"_s});
}

// The limit applies when an entry is added: the new one goes first and the tail is cut. Of the
// forty stored paths repo-0 to repo-28 remain, 29 in all, and the new one makes 30.
TEST_F(AppViewModelTest, AddingPutsTheEntryFirstAndKeepsThirty)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(u"/nowhere/repo-%1"_s.arg(i));
    preferences->setValue(AppViewModel::recentsKey, many);
    auto model = newModel();

    RepoEntry opened;
    opened.path = u"/work/new"_s;
    opened.currentBranch = u"main"_s;
    model->addToRecents(opened.path, opened);
    ASSERT_EQ(model->recentRepositories().size(), 30);
    EXPECT_EQ(model->recentRepositories().first(), opened);
    EXPECT_EQ(stored().size(), 30);
    EXPECT_EQ(stored().first(), u"/work/new"_s);
    EXPECT_EQ(stored().last(), u"/nowhere/repo-28"_s);
    EXPECT_TRUE(sink.lines(u"app"_s).contains(u"op=recents.saved count=30"_s));

    // Re-adding moves the path to the front, never a second entry.
    RepoEntry again;
    // repo-5 survived the cut above, so this is a move within a full list: the size stays at 30
    // and the former first entry slides to index 1.
    again.path = u"/nowhere/repo-5"_s;
    model->addToRecents(again.path, again);
    EXPECT_EQ(model->recentRepositories().size(), 30);
    EXPECT_EQ(stored().first(), u"/nowhere/repo-5"_s);
    EXPECT_EQ(stored().count(u"/nowhere/repo-5"_s), 1);
    EXPECT_EQ(stored().at(1), u"/work/new"_s);
}

// Removal goes by path and takes out every match, so both copies of /a/x leave in one call. The
// selection is cleared only if it names the removed path. Removing an unknown path leaves the list
// alone but still saves, hence two equal log lines.
TEST_F(AppViewModelTest, RemovingClearsTheSelectionAndAlwaysSaves)
{
    preferences->setValue(AppViewModel::recentsKey, QStringList{u"/a/x"_s, u"/b/y"_s, u"/a/x"_s});
    auto model = newModel();
    model->setSelectedRecentRepoPath(u"/a/x"_s);
    // With the load line dropped, the final check can compare the whole app log with just the two
    // saves.
    sink.clear();

    model->removeRecent(u"/a/x"_s);
    EXPECT_EQ(paths(model->recentRepositories()), QStringList{u"/b/y"_s});
    EXPECT_EQ(model->selectedRecentRepoPath(), std::nullopt);
    EXPECT_EQ(stored(), QStringList{u"/b/y"_s});

    model->setSelectedRecentRepoPath(u"/b/y"_s);
    model->removeRecent(u"/not/there"_s);
    EXPECT_EQ(model->selectedRecentRepoPath(), u"/b/y"_s);
    EXPECT_EQ(sink.lines(u"app"_s),
              (QStringList{u"op=recents.saved count=1"_s, u"op=recents.saved count=1"_s}));
}

// The stored list survives the settings file's own quoting.
class RecentsRoundTrip : public AppViewModelTest, public testing::WithParamInterface<QStringList>
{
};

// addToRecents puts each entry in front, so the list is fed in from its end to come out in its
// original order. The first model is gone before a second Preferences opens the same file, so the
// comparison rests on what was stored.
TEST_P(RecentsRoundTrip, ReadsBackWhatWasSaved)
{
    {
        auto model = newModel();
        for (auto it = GetParam().crbegin(); it != GetParam().crend(); ++it) {
            RepoEntry entry;
            entry.path = *it;
            model->addToRecents(*it, entry);
        }
    }
    Preferences reopened(preferences->filePath());
    AppViewModel model(gitService, reopened, scheduler);
    EXPECT_EQ(paths(model.recentRepositories()), GetParam());
}

// Commas separate list items in an INI value and a semicolon can start a comment, so these paths
// show whether escaping works in both directions. The one-item list matters too, since the format
// does not mark it as a list.
INSTANTIATE_TEST_SUITE_P(Lists, RecentsRoundTrip,
                         testing::Values(QStringList{u"/home/u/only"_s},
                                         QStringList{u"/home/u/a, b"_s, u"/home/u/x=y"_s},
                                         QStringList{u"/home/u/Projekte/Größe"_s, u"/home/u/项目"_s, u"/home/u/\"q\";#"_s}));

// A value written as a single string has to load as a list of one path. QSettings writes pending
// changes when it is destroyed, so the inner block must end before the file is opened again.
TEST_F(AppViewModelTest, APlainStoredTextIsOnePath)
{
    {
        QSettings raw(preferences->filePath(), QSettings::IniFormat);
        raw.setValue(AppViewModel::recentsKey, u"/home/u/solo"_s);
    }
    Preferences reopened(preferences->filePath());
    AppViewModel model(gitService, reopened, scheduler);
    EXPECT_EQ(paths(model.recentRepositories()), QStringList{u"/home/u/solo"_s});
}

// An entry is dropped if its folder does not exist or if git reports a failure for it. Of the five
// entries good, plain and kept are opened as calls 0, 1 and 2, while gone and missing never reach
// git, so the held count ends at 3.
TEST_F(AppViewModelTest, ValidationRemovesGoneFoldersAndFoldersGitRefuses)
{
    const QString good = folder(u"good/repo"_s);
    const QString plain = folder(u"plain"_s);
    const QString kept = folder(u"kept/same"_s);
    const QString gone = dir.filePath(u"gone/same"_s);
    const QString missing = dir.filePath(u"missing"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{good, gone, plain, kept, missing});
    git.hold(u"open"_s);

    auto model = newModel();
    // One open at a time, in list order; the paths that are gone are never asked about.
    answerOpen(0, good);
    answerOpen(1, plain,
               std::make_exception_ptr(GitServiceError::commandFailed(
                   u"rev-parse"_s, u"fatal: not a git repository (or any of the parent directories): .git"_s)));
    answerOpen(2, kept);
    ASSERT_TRUE(serveEventsUntil([&] { return model->recentRepositories().size() == 2; }));
    EXPECT_EQ(git.heldCount(u"open"_s), 3);
    EXPECT_EQ(paths(model->recentRepositories()), (QStringList{good, kept}));
    EXPECT_EQ(stored(), (QStringList{good, kept}));
    const QStringList errors = sink.lines(u"repo"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"op=recents.validate reason="_s));
    EXPECT_TRUE(sink.lines(u"app"_s).contains(u"op=recents.pruned count=3"_s));
    ASSERT_EQ(model->toastManager().toasts().size(), 1);
    // The toast names removed entries by their last path component, in list order. Here "same" is
    // gone/same; kept/same ends alike but stays, so removal must compare full paths.
    EXPECT_EQ(model->toastManager().toasts().first().message, u"Removed invalid repos: same, plain, missing"_s);
    EXPECT_EQ(model->toastManager().toasts().first().type, ToastType::warning);
}

// A result must be applied to the list as it is when the answer arrives. Writing back a copy taken
// at the start would lose the entry added in between.
TEST_F(AppViewModelTest, ValidationKeepsEntriesAddedMeanwhile)
{
    const QString plain = folder(u"plain"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{plain});
    git.hold(u"open"_s);
    auto model = newModel();
    // Waiting for the held call makes sure that validation is under way before the entry is added.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"open"_s) == 1; }));

    RepoEntry added;
    added.path = u"/work/added"_s;
    model->addToRecents(added.path, added);
    answerOpen(0, plain, std::make_exception_ptr(GitServiceError::commandFailed(u"rev-parse"_s, u"fatal"_s)));
    ASSERT_TRUE(serveEventsUntil([&] { return model->recentRepositories().size() == 1; }));
    EXPECT_EQ(paths(model->recentRepositories()), QStringList{u"/work/added"_s});
    EXPECT_EQ(stored(), QStringList{u"/work/added"_s});
}

// A ProcessLaunchError means that git did not run, which says nothing about the folder, unlike
// commandFailed. Both failures are logged, yet the exact match on the app log shows no save and no
// pruning.
TEST_F(AppViewModelTest, GitThatCannotStartRemovesNothing)
{
    const QString a = folder(u"a"_s);
    const QString b = folder(u"b"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{a, b});
    git.hold(u"open"_s);
    auto model = newModel();
    answerOpen(0, a, std::make_exception_ptr(ProcessLaunchError(u"No such file or directory"_s)));
    answerOpen(1, b, std::make_exception_ptr(ProcessLaunchError(u"No such file or directory"_s)));
    ASSERT_TRUE(serveEventsUntil([&] { return sink.lines(u"repo"_s, Log::Level::error).size() == 2; }));
    settle(*model);

    EXPECT_EQ(paths(model->recentRepositories()), (QStringList{a, b}));
    EXPECT_EQ(stored(), (QStringList{a, b}));
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=recents.loaded count=2"_s});
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
}

TEST_F(AppViewModelTest, AllValidSavesAndShowsNothing)
{
    const QString a = folder(u"a"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{a});
    git.hold(u"open"_s);
    auto model = newModel();
    answerOpen(0, a);
    // Checking that nothing happened means little before validation is over, so the test first
    // waits until no call is pending.
    ASSERT_TRUE(serveEventsUntil([&] { return git.pendingCount() == 0; }));
    settle(*model);
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=recents.loaded count=1"_s});
    EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty());
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
    EXPECT_EQ(stored(), QStringList{a});
}

// Git's messages can quote a remote URL with its login. The part from after "//" up to and
// including the "@" is cut, while host, path and the surrounding message stay readable.
TEST(ToastErrorText, RemovesTheUserInfoOfUrls)
{
    const auto error = GitServiceError::commandFailed(u"git fetch"_s,
                                                      u"fatal: unable to access 'https://alice:tok@h/r.git/'"_s);
    const QString text = toastErrorText(error);
    EXPECT_TRUE(text.contains(u"fatal: unable to access 'https://h/r.git/'"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"tok"_s));
}

} // namespace
