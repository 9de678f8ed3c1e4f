/*
 * Fills a repository preview in stages: the README, read on a pool thread, then the repository
 * entry, its commits and its branches from the git service. load() clears earlier results and
 * starts run() under a new generation number. After each wait run() stops if the model is gone or
 * its generation is no longer current, so a superseded run publishes nothing more. A run that gets
 * through the git part ends with loaded(), whether or not the reads succeeded.
 */
#include "ViewModels/WelcomePreviewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/ReadmeFile.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ServiceAnswer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>

using namespace Qt::StringLiterals;

WelcomePreviewModel::WelcomePreviewModel(AppViewModel &app, QString repoPath, QObject *parent)
    : QObject(parent), m_app(&app), m_repoPath(std::move(repoPath))
{
}

// Starts no reading: the preview follows at the next load(), while open() uses the new path at
// once.
void WelcomePreviewModel::setRepoPath(const QString &path) { m_repoPath = path; }

void WelcomePreviewModel::load()
{
    const quint64 generation = ++m_generation;
    m_repoEntry.reset();
    m_recentCommits.reset();
    m_branches.reset();
    m_commitsFailure.reset();
    m_branchesFailure.reset();
    m_readmeTruncated = false;
    Q_EMIT repoEntryChanged();
    Q_EMIT readmeChanged();
    Q_EMIT branchesChanged();
    Q_EMIT recentCommitsChanged();
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on without its
    // handle.
    run(generation);
}

void WelcomePreviewModel::open()
{
    if (m_app)
        m_app->openRepository(m_repoPath);
}

QCoro::Task<> WelcomePreviewModel::run(quint64 generation)
{
    const QPointer<WelcomePreviewModel> self(this);
    // A copy, so that the README and the git reads of one run concern the same path even if
    // setRepoPath() is called in between.
    const QString path = m_repoPath;

    QFuture<std::optional<QString>> reading = QtConcurrent::run(QThreadPool::globalInstance(), readReadme, path);
    // Waiting on the untyped future takes no result; the count is checked before result() is
    // called, and no result is treated as no README.
    QFuture<void> read(reading);
    co_await read;
    if (!self || !isCurrent(generation))
        co_return;
    const std::optional<QString> readme = reading.resultCount() > 0 ? reading.result() : std::optional<QString>();
    if (readme) {
        TruncatedText shown = truncatedToLines(*readme, readmeLineLimit);
        m_readmeContent = std::move(shown.text);
        m_readmeTruncated = shown.truncated;
    } else {
        m_readmeContent.reset();
        m_readmeTruncated = false;
    }
    Q_EMIT readmeChanged();

    if (!m_app)
        co_return;
    // Held here, so that the service outlives the calls even if the application model goes.
    const std::shared_ptr<GitServiceProtocol> service = m_app->service();
    QCoro::Task<ServiceAnswer<RepoEntry>> opening = answerOf(service->open(path));
    const ServiceAnswer<RepoEntry> opened = co_await std::move(opening);
    if (!self || !isCurrent(generation))
        co_return;
    if (!opened.value) {
        // Not a repository, or it cannot be read (git itself cannot be run): nothing to list.
        if (opened.failure) {
            const QString failure = localizedFormat(u"Could not read the repository: %@"_s, {opened.failure->toastText});
            m_commitsFailure = failure;
            m_branchesFailure = failure;
        }
        // Empty lists, not unset ones: unset is the state load() leaves while the answer is
        // pending.
        m_recentCommits = QList<CommitEntry>();
        m_branches = QList<BranchEntry>();
        Q_EMIT branchesChanged();
        Q_EMIT recentCommitsChanged();
        Q_EMIT loaded();
        co_return;
    }
    m_repoEntry = opened.value;
    Q_EMIT repoEntryChanged();

    // Both requests are made before either is awaited, so they can overlap; the commits are still
    // published first.
    QFuture<QList<CommitEntry>> commits = service->commitHistory(*opened.value, commitLimit);
    QFuture<QList<BranchEntry>> branches = service->branches(*opened.value);
    QCoro::Task<ServiceAnswer<QList<CommitEntry>>> commitsTask = answerOf(commits);
    const ServiceAnswer<QList<CommitEntry>> commitsAnswer = co_await std::move(commitsTask);
    if (!self || !isCurrent(generation))
        co_return;
    // A failed read gives an empty list, with its message stored before the signal so that
    // listeners see both together.
    m_recentCommits = commitsAnswer.value.value_or(QList<CommitEntry>());
    if (commitsAnswer.failure)
        m_commitsFailure = localizedFormat(u"Could not read the commits: %@"_s, {commitsAnswer.failure->toastText});
    Q_EMIT recentCommitsChanged();
    QCoro::Task<ServiceAnswer<QList<BranchEntry>>> branchesTask = answerOf(branches);
    const ServiceAnswer<QList<BranchEntry>> branchesAnswer = co_await std::move(branchesTask);
    if (!self || !isCurrent(generation))
        co_return;
    m_branches = branchesAnswer.value.value_or(QList<BranchEntry>());
    if (branchesAnswer.failure)
        m_branchesFailure = localizedFormat(u"Could not read the branches: %@"_s, {branchesAnswer.failure->toastText});
    Q_EMIT branchesChanged();
    Q_EMIT loaded();
}
