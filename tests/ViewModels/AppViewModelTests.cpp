#include "ViewModels/AppViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "Support/ToastErrorText.h"

#include "support/EventLoop.h"
#include "support/GitServiceProtocolMock.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QPromise>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using testing::_;
using testing::Return;

namespace {

QFuture<RepoEntry> openedAs(const QString &path)
{
    RepoEntry entry;
    entry.path = path;
    QPromise<RepoEntry> promise;
    promise.start();
    promise.addResult(entry);
    promise.finish();
    return promise.future();
}

template <class E>
QFuture<RepoEntry> failingWith(const E &error)
{
    QPromise<RepoEntry> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

QStringList paths(const QList<RepoEntry> &entries)
{
    QStringList out;
    for (const RepoEntry &entry : entries)
        out.append(entry.path);
    return out;
}

class AppViewModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
    }

    // A model over the stored list, its start-up check finished.
    std::unique_ptr<AppViewModel> makeModel()
    {
        auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);
        validated(*model);
        return model;
    }

    // Runs the start-up check to its end (it starts on the next turn of the event loop).
    void validated(AppViewModel &model)
    {
        sink.clear();
        bool done = false;
        QTimer::singleShot(0, &model, [&] { done = true; });
        ASSERT_TRUE(serveEventsUntil([&] { return done; }));
    }

    QStringList stored() const { return preferences->stringList(AppViewModel::recentsKey).value_or(QStringList()); }

    QString folder(const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    RecordingLogSink sink;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    testing::NiceMock<GitServiceProtocolMock> service;
};

TEST_F(AppViewModelTest, ActivityStackShowsTheNewestRunningActivity)
{
    auto model = makeModel();
    QList<std::optional<QString>> shown;
    QObject::connect(model.get(), &AppViewModel::activityMessageChanged,
                     [&](const std::optional<QString> &message) { shown.append(message); });

    const QUuid a = model->pushActivity(u"Fetching…"_s);
    const QUuid b = model->pushActivity(u"Pushing…"_s);
    EXPECT_EQ(model->activityMessage(), u"Pushing…"_s);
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
    many.append(many.first());
    preferences->setValue(AppViewModel::recentsKey, many);
    ON_CALL(service, open(_)).WillByDefault([](const QString &path) { return openedAs(path); });
    AppViewModel model(service, *preferences, scheduler);

    // No cut to 30 and no duplicate removal at load; only path-only entries.
    EXPECT_EQ(paths(model.recentRepositories()), many);
    EXPECT_EQ(model.recentRepositories().first().state, RepositoryState::clean);
    EXPECT_FALSE(model.recentRepositories().first().gitDirPath.has_value());
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=recents.loaded count=41"_s});
}

TEST_F(AppViewModelTest, AddingPutsTheEntryFirstAndKeepsThirty)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(u"/nowhere/repo-%1"_s.arg(i));
    preferences->setValue(AppViewModel::recentsKey, many);
    auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);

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
    again.path = u"/nowhere/repo-5"_s;
    model->addToRecents(again.path, again);
    EXPECT_EQ(model->recentRepositories().size(), 30);
    EXPECT_EQ(stored().first(), u"/nowhere/repo-5"_s);
    EXPECT_EQ(stored().count(u"/nowhere/repo-5"_s), 1);
    EXPECT_EQ(stored().at(1), u"/work/new"_s);
}

TEST_F(AppViewModelTest, RemovingClearsTheSelectionAndAlwaysSaves)
{
    preferences->setValue(AppViewModel::recentsKey, QStringList{u"/a/x"_s, u"/b/y"_s, u"/a/x"_s});
    auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);
    model->setSelectedRecentRepoPath(u"/a/x"_s);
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

TEST_P(RecentsRoundTrip, ReadsBackWhatWasSaved)
{
    {
        auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);
        for (auto it = GetParam().crbegin(); it != GetParam().crend(); ++it) {
            RepoEntry entry;
            entry.path = *it;
            model->addToRecents(*it, entry);
        }
    }
    Preferences reopened(preferences->filePath());
    AppViewModel model(service, reopened, scheduler);
    EXPECT_EQ(paths(model.recentRepositories()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lists, RecentsRoundTrip,
                         testing::Values(QStringList{u"/home/u/only"_s},
                                         QStringList{u"/home/u/a, b"_s, u"/home/u/x=y"_s},
                                         QStringList{u"/home/u/Projekte/Größe"_s, u"/home/u/项目"_s, u"/home/u/\"q\";#"_s}));

TEST_F(AppViewModelTest, APlainStoredTextIsOnePath)
{
    {
        QSettings raw(preferences->filePath(), QSettings::IniFormat);
        raw.setValue(AppViewModel::recentsKey, u"/home/u/solo"_s);
    }
    Preferences reopened(preferences->filePath());
    AppViewModel model(service, reopened, scheduler);
    EXPECT_EQ(paths(model.recentRepositories()), QStringList{u"/home/u/solo"_s});
}

TEST_F(AppViewModelTest, ValidationRemovesGoneFoldersAndFoldersGitRefuses)
{
    const QString good = folder(u"good/repo"_s);
    const QString plain = folder(u"plain"_s);
    const QString kept = folder(u"kept/same"_s);
    const QString gone = dir.filePath(u"gone/same"_s);
    const QString missing = dir.filePath(u"missing"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{good, gone, plain, kept, missing});
    EXPECT_CALL(service, open(good)).WillOnce(Return(openedAs(good)));
    EXPECT_CALL(service, open(kept)).WillOnce(Return(openedAs(kept)));
    EXPECT_CALL(service, open(plain))
        .WillOnce(Return(failingWith(GitServiceError::commandFailed(
            u"git rev-parse"_s, u"fatal: not a git repository (or any of the parent directories): .git"_s))));
    EXPECT_CALL(service, open(gone)).Times(0);
    EXPECT_CALL(service, open(missing)).Times(0);

    auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);
    ASSERT_TRUE(serveEventsUntil([&] { return model->recentRepositories().size() == 2; }));
    EXPECT_EQ(paths(model->recentRepositories()), (QStringList{good, kept}));
    EXPECT_EQ(stored(), (QStringList{good, kept}));
    const QStringList errors = sink.lines(u"repo"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"op=recents.validate reason="_s));
    EXPECT_TRUE(sink.lines(u"app"_s).contains(u"op=recents.pruned count=3"_s));
    ASSERT_EQ(model->toastManager().toasts().size(), 1);
    EXPECT_EQ(model->toastManager().toasts().first().message, u"Removed invalid repos: same, plain, missing"_s);
    EXPECT_EQ(model->toastManager().toasts().first().type, ToastType::warning);
}

TEST_F(AppViewModelTest, ValidationKeepsEntriesAddedMeanwhile)
{
    const QString plain = folder(u"plain"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{plain});
    QPromise<RepoEntry> held;
    held.start();
    bool asked = false;
    EXPECT_CALL(service, open(plain)).WillOnce([&](const QString &) {
        asked = true;
        return held.future();
    });
    auto model = std::make_unique<AppViewModel>(service, *preferences, scheduler);
    ASSERT_TRUE(serveEventsUntil([&] { return asked; }));

    RepoEntry added;
    added.path = u"/work/added"_s;
    model->addToRecents(added.path, added);
    held.setException(std::make_exception_ptr(GitServiceError::commandFailed(u"git rev-parse"_s, u"fatal"_s)));
    held.finish();
    ASSERT_TRUE(serveEventsUntil([&] { return model->recentRepositories().size() == 1; }));
    EXPECT_EQ(stored(), QStringList{u"/work/added"_s});
}

TEST_F(AppViewModelTest, GitThatCannotStartRemovesNothing)
{
    const QString a = folder(u"a"_s);
    const QString b = folder(u"b"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{a, b});
    EXPECT_CALL(service, open(_)).Times(2).WillRepeatedly([](const QString &) {
        return failingWith(ProcessLaunchError(u"No such file or directory"_s));
    });
    auto model = makeModel();

    EXPECT_EQ(paths(model->recentRepositories()), (QStringList{a, b}));
    EXPECT_EQ(stored(), (QStringList{a, b}));
    EXPECT_EQ(sink.lines(u"repo"_s, Log::Level::error).size(), 2);
    EXPECT_TRUE(sink.lines(u"app"_s).isEmpty());
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
}

TEST_F(AppViewModelTest, AllValidSavesAndShowsNothing)
{
    const QString a = folder(u"a"_s);
    preferences->setValue(AppViewModel::recentsKey, QStringList{a});
    EXPECT_CALL(service, open(a)).WillOnce(Return(openedAs(a)));
    auto model = makeModel();
    EXPECT_TRUE(sink.records().isEmpty());
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
}

TEST(ToastErrorText, RemovesTheUserInfoOfUrls)
{
    const auto error = GitServiceError::commandFailed(u"git fetch"_s,
                                                      u"fatal: unable to access 'https://alice:tok@h/r.git/'"_s);
    const QString text = toastErrorText(error);
    EXPECT_TRUE(text.contains(u"fatal: unable to access 'https://h/r.git/'"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"tok"_s));
}

} // namespace
