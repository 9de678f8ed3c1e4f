#pragma once

#include "Models/RepoEntry.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>

inline QStringList paths(const QList<RepoEntry> &entries)
{
    QStringList out;
    for (const RepoEntry &entry : entries)
        out.append(entry.path);
    return out;
}

// The application model over the in-memory service, fake tabs, a temporary preferences file and
// a recording usage client.
class AppViewModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        initializeUsageAnalytics(QStringLiteral("test"), usage);
        sink.clear();
    }

    void TearDown() override { resetUsageAnalyticsForTesting(); }

    std::unique_ptr<AppViewModel> newModel()
    {
        return std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    }

    // A model over the stored list, its start-up check finished, nothing recorded yet.
    std::unique_ptr<AppViewModel> makeModel()
    {
        auto model = newModel();
        settle(*model);
        return model;
    }

    // Lets every queued step of the model run: the start-up check, an open. The in-memory service
    // answers on a later turn, so a few turns are served.
    void settle(AppViewModel &model)
    {
        for (int turn = 0; turn < 4; ++turn) {
            bool done = false;
            QTimer::singleShot(0, &model, [&] { done = true; });
            ASSERT_TRUE(serveEventsUntil([&] { return done; }));
        }
    }

    // Waits for the index-th held open, checks its path and answers it: an entry of that path,
    // or the error.
    void answerOpen(qsizetype index, const QString &path, std::exception_ptr error = nullptr)
    {
        const QString open = QStringLiteral("open");
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(open) > index; }));
        EXPECT_EQ(git.heldCall(open, index).arguments, QStringList{path});
        if (error) {
            git.failWith(open, index, error);
            return;
        }
        RepoEntry entry;
        entry.path = path;
        git.finish(open, index, entry);
    }

    void clearRecords()
    {
        tabCalls->clear();
        usage = std::make_shared<RecordingUsageAnalyticsClient>();
        initializeUsageAnalytics(QStringLiteral("test"), usage);
        sink.clear();
    }

    QStringList signalTexts() const { return usageSignalTexts(*usage); }

    QStringList stored() const
    {
        return preferences->stringList(AppViewModel::recentsKey).value_or(QStringList());
    }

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
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
};
