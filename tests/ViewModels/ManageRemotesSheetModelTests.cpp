#include "ViewModels/ManageRemotesSheetModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RemoteListModel.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<RemoteEntry> &remotes)
{
    QStringList names;
    for (const RemoteEntry &remote : remotes)
        names.append(remote.name);
    return names;
}

// The model over real git, on a repository with an origin whose push URL differs.
class ManageRemotesSheetModelGit : public testing::Test
{
protected:
    ManageRemotesSheetModelGit()
    {
        repo.write(u"a.txt"_s, "1\n");
        repo.commitAll(u"base"_s);
        repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"https://alice:tok@h.example/r.git"_s});
        repo.git({u"remote"_s, u"set-url"_s, u"--push"_s, u"origin"_s, u"/srv/r.git"_s});
    }

    std::shared_ptr<ManageRemotesSheetModel> makeModel(const RepoEntry &entry)
    {
        auto model = std::make_shared<ManageRemotesSheetModel>(git, entry, &toasts);
        QObject::connect(model.get(), &ManageRemotesSheetModel::remotesChanged, [this, raw = model.get()] {
            told.append(namesOf(raw->remotes()).join(u","_s));
        });
        return model;
    }

    void load(ManageRemotesSheetModel &model)
    {
        model.loadRemotes();
        EXPECT_TRUE(model.isLoading());
        ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    // What each remotesChanged saw listed.
    QStringList told;
};

} // namespace

TEST_F(ManageRemotesSheetModelGit, ListsAddsAndRemovesRemotesTellingAfterTheListIsReadAgain)
{
    const std::shared_ptr<ManageRemotesSheetModel> model = makeModel(repo.entry());
    QAbstractItemModelTester tester(model->remoteList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    load(*model);
    EXPECT_EQ(model->loadError(), std::nullopt);
    ASSERT_EQ(model->remotes().size(), 1);
    EXPECT_EQ(model->remotes().at(0).fetchURL, u"https://alice:tok@h.example/r.git"_s);
    const QModelIndex origin = model->remoteList()->index(0, 0);
    EXPECT_EQ(origin.data(RemoteListModel::FetchURLRole).toString(), u"https://h.example/r.git"_s);
    EXPECT_EQ(origin.data(RemoteListModel::PushURLRole).toString(), u"/srv/r.git"_s);
    EXPECT_TRUE(origin.data(RemoteListModel::HasPushURLRole).toBool());

    int added = 0;
    QObject::connect(model.get(), &ManageRemotesSheetModel::remoteAdded, [&] { ++added; });
    model->beginAddRemote();
    model->submitNewRemote(u" fork\t"_s, u"  /srv/fork.git "_s);
    ASSERT_TRUE(serveEventsUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{u"fork,origin"_s});
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(model->isAddingRemote());
    EXPECT_EQ(repo.git({u"config"_s, u"remote.fork.url"_s}).trimmed(), u"/srv/fork.git"_s);

    model->removeRemote(u"origin"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told.last(), u"fork"_s);
    EXPECT_EQ(repo.git({u"remote"_s}).trimmed(), u"fork"_s);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

TEST_F(ManageRemotesSheetModelGit, FailuresAreShownWhereTheyBelongAndTellNothing)
{
    // A folder that is no repository: the load fails with git's text.
    QTemporaryDir plain;
    RepoEntry notARepo;
    notARepo.path = plain.path();
    const std::shared_ptr<ManageRemotesSheetModel> broken = makeModel(notARepo);
    load(*broken);
    ASSERT_TRUE(broken->loadError().has_value());
    EXPECT_FALSE(broken->loadError()->isEmpty());
    EXPECT_TRUE(broken->remotes().isEmpty());

    const std::shared_ptr<ManageRemotesSheetModel> model = makeModel(repo.entry());
    load(*model);
    model->beginAddRemote();
    // A name already listed is refused before git is asked.
    model->submitNewRemote(u"origin"_s, u"/srv/other.git"_s);
    EXPECT_EQ(model->addError(), u"A remote named 'origin' already exists."_s);
    // git's refusal, without the user-info of the URL it quotes.
    model->submitNewRemote(u"fork"_s, u"-x"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return model->addError() != u"A remote named 'origin' already exists."_s; }));
    EXPECT_EQ(model->addError(), u"Invalid input: URL must not begin with '-': -x"_s);
    EXPECT_TRUE(model->isAddingRemote());

    model->removeRemote(u"nosuch"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    EXPECT_TRUE(toasts.toasts().first().message.startsWith(u"Remove remote failed: "_s));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(namesOf(model->remotes()), QStringList{u"origin"_s});
}

namespace {

class ManageRemotesSheetModelHeld : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.path = u"/work/repo"_s;
        git.hold(u"listRemotes"_s);
        git.hold(u"addRemote"_s);
        model = std::make_shared<ManageRemotesSheetModel>(service, repo, &toasts);
        QObject::connect(model.get(), &ManageRemotesSheetModel::remotesChanged, [this] { ++told; });
    }

    void TearDown() override
    {
        git.failPending();
        ManualScheduler::settle();
    }

    FakeGitService git;
    std::shared_ptr<GitServiceProtocol> service{&git, [](GitServiceProtocol *) {}};
    RepoEntry repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::shared_ptr<ManageRemotesSheetModel> model;
    int told = 0;
};

} // namespace

TEST_F(ManageRemotesSheetModelHeld, CallsCancelledWithoutAValueEndCleanly)
{
    const QList<RemoteEntry> origin{RemoteEntry{u"origin"_s, u"/srv/r.git"_s, u"/srv/r.git"_s}};
    model->loadRemotes();
    git.finish(u"listRemotes"_s, 0, origin);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isLoading(); }));

    model->loadRemotes();
    git.cancel(u"listRemotes"_s, 1);
    ManualScheduler::settle();
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->remotes(), origin) << "the list stays as it was";

    model->beginAddRemote();
    model->submitNewRemote(u"fork"_s, u"/srv/f.git"_s);
    ASSERT_EQ(git.heldCount(u"addRemote"_s), 1);
    git.cancel(u"addRemote"_s, 0);
    ManualScheduler::settle();
    EXPECT_TRUE(model->isAddingRemote());
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(git.heldCount(u"listRemotes"_s), 2) << "no reload";
}

TEST_F(ManageRemotesSheetModelHeld, AnAddOutlivesItsWindowAndTellsWithoutReadingTheListAgain)
{
    model->loadRemotes();
    model->beginAddRemote();
    model->submitNewRemote(u"fork"_s, u"/srv/f.git"_s);
    const QPointer<ManageRemotesSheetModel> watched(model.get());
    model->windowClosed();
    model.reset();
    ASSERT_TRUE(watched) << "the add holds its model";
    git.finish(u"listRemotes"_s, 0, QList<RemoteEntry>{});
    git.finish(u"addRemote"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return told == 1; }));
    ManualScheduler::settle();
    EXPECT_FALSE(watched) << "and lets it go once it has told";
    EXPECT_EQ(git.heldCount(u"listRemotes"_s), 1);
}

// The sheet listed origin at one URL; a terminal points it elsewhere while the removal's question
// is open: the remote then kept is not the one asked about. Unchanged, it is removed.
TEST_F(ManageRemotesSheetModelGit, RemovesARemoteOnlyWhileItHasTheURLTheSheetListed)
{
    for (const bool repointed : {true, false}) {
        SCOPED_TRACE(repointed ? "repointed" : "unchanged");
        repo.git({u"remote"_s, u"add"_s, u"fork"_s, u"/srv/fork.git"_s});
        told.clear();
        const std::shared_ptr<ManageRemotesSheetModel> model = makeModel(repo.entry());
        load(*model);
        const RemoteEntry shown = model->remotes().at(0);
        ASSERT_EQ(shown.name, u"fork"_s);
        if (repointed)
            repo.git({u"remote"_s, u"set-url"_s, u"fork"_s, u"/srv/other.git"_s});

        model->removeRemote(shown.name, shown.fetchURL);
        ASSERT_TRUE(serveEventsUntil([&] {
            return model->pendingChanges().isEmpty() && !model->isLoading() && (repointed || !told.isEmpty());
        }));

        const TempRepo::Result url = repo.gitResult({u"config"_s, u"remote.fork.url"_s});
        if (repointed) {
            EXPECT_EQ(url.out.trimmed(), "/srv/other.git");
            ASSERT_EQ(toasts.toasts().size(), 1);
            EXPECT_EQ(toasts.toasts().at(0).message,
                      u"Nothing was removed: “fork” has another URL since you were asked"_s);
            repo.git({u"remote"_s, u"remove"_s, u"fork"_s});
        } else {
            EXPECT_NE(url.exitCode, 0) << "removed";
            EXPECT_EQ(told, QStringList{u"origin"_s});
        }
    }
}
