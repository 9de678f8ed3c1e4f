#pragma once

#include "ViewModels/RepoGraphPaneViewModel.h"

#include "Models/GraphCommit.h"
#include "Services/UsageAnalytics.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Commits, refs and a graph pane model over held service calls, shared by the graph pane tests.
namespace GraphPaneFixture {

inline const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

inline GraphRef localBranch(const QString &name, bool isCurrent = false)
{
    return GraphRef{name, GraphRefType::localBranch, isCurrent};
}

inline GraphRef tag(const QString &name)
{
    return GraphRef{name, GraphRefType::tag, false};
}

inline GraphCommit commit(const QString &hash, const QStringList &parents, const QList<GraphRef> &refs = {},
                          bool isHead = false)
{
    GraphCommit c;
    c.hash = hash;
    c.abbreviatedHash = hash.left(7);
    c.parentHashes = parents;
    c.subject = QStringLiteral("Subject of ") + hash;
    CommitAuthor author;
    author.name = QStringLiteral("Ada");
    author.email = QStringLiteral("ada@example.org");
    c.authors = {author};
    c.date = kNow.addSecs(-3600);
    c.refs = refs;
    c.isHead = isHead;
    return c;
}

// A first-parent chain "<prefix>0" (top) … "<prefix>(n-1)"; the last commit's parent is `below`,
// or none.
inline QList<GraphCommit> chain(const QString &prefix, int n, const std::optional<QString> &below = std::nullopt)
{
    QList<GraphCommit> list;
    for (int i = 0; i < n; ++i) {
        QStringList parents;
        if (i + 1 < n)
            parents = {prefix + QString::number(i + 1)};
        else if (below)
            parents = {*below};
        list.append(commit(prefix + QString::number(i), parents));
    }
    return list;
}

inline RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

inline QStringList rowHashes(const QList<CommitRow> &rows)
{
    QStringList hashes;
    for (const CommitRow &row : rows)
        hashes.append(row.hash);
    return hashes;
}

inline FileChange changed(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    return change;
}

// A model over the in-memory service with the graph, file and diff calls held, virtual time and
// a fixed wall clock; the usage signals and log lines are recorded.
class Test : public testing::Test
{
protected:
    Test()
    {
        initializeUsageAnalytics(QStringLiteral("tests"), usage);
        git->hold(QStringLiteral("commitGraph"));
        git->hold(QStringLiteral("commitFileChanges"));
        git->hold(QStringLiteral("diff"));
    }
    ~Test() override { resetUsageAnalyticsForTesting(); }

    // Starts a load and answers it with the list.
    void loadWith(const QList<GraphCommit> &list)
    {
        model.load(repo);
        git->finish(QStringLiteral("commitGraph"), git->heldCount(QStringLiteral("commitGraph")) - 1, list);
        ManualScheduler::settle();
    }

    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    ManualScheduler scheduler;
    QDateTime now = kNow;
    RepoGraphPaneViewModel model{git, scheduler, [this] { return now; }};
    RepoEntry repo = repoAt(QStringLiteral("/work/app"));
};

} // namespace GraphPaneFixture
