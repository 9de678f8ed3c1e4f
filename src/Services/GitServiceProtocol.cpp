/*
 * Supplies default behaviour for a git service by building calls out of other calls on the same
 * object. Short forms forward to fuller overloads with a fixed last argument, and composite steps
 * reuse simpler operations. A pull in two steps goes through fetchForPull, whose result carries
 * the remote and strategy that pullFetched later hands to pull. The queries with nothing to build
 * on answer at once with an empty value.
 */
#include "Services/GitServiceProtocol.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>

#include <memory>

QFuture<void> GitServiceProtocol::stashSave(const RepoEntry &repo, const std::optional<QString> &message)
{
    return stashSave(repo, message, true);
}

QFuture<void> GitServiceProtocol::createBranch(const RepoEntry &repo, const QString &name)
{
    return createBranch(repo, name, std::nullopt);
}

QFuture<void> GitServiceProtocol::discardChanges(const RepoEntry &repo, const QString &path)
{
    return discardChanges(repo, path, false);
}

QFuture<void> GitServiceProtocol::fetch(const RepoEntry &repo, const QString &remote)
{
    // The last argument is the prune flag, as backgroundFetch passes it, so this form does not
    // prune.
    return fetch(repo, remote, false);
}

QFuture<void> GitServiceProtocol::backgroundFetch(const RepoEntry &repo, const QString &remote, bool prune)
{
    return fetch(repo, remote, prune);
}

// Starts the fetch at once and completes a separate promise from a watcher's finished signal. That
// signal is delivered through the event loop of the calling thread, so the returned future cannot
// finish while that thread runs no loop.
QFuture<FetchedPull> GitServiceProtocol::fetchForPull(const RepoEntry &repo, const QString &remote,
                                                      PullStrategy strategy)
{
    QFuture<void> fetching = fetch(repo, remote, false);
    auto promise = std::make_shared<QPromise<FetchedPull>>();
    promise->start();
    const QFuture<FetchedPull> future = promise->future();
    // Watched on the caller's thread: a continuation attached to a future that finishes meanwhile
    // may run twice.
    auto *watcher = new QFutureWatcher<void>();
    // Connected before setFuture, so the end of a fetch that finishes early is not missed. The
    // lambda shares ownership of the promise, keeping it alive until the watcher is deleted.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, promise, fetching, remote, strategy]() mutable {
                         watcher->deleteLater();
                         if (fetching.isCanceled()) {
                             promise->future().cancel();
                         } else {
                             try {
                                 fetching.waitForFinished();
                                 FetchedPull whole;
                                 whole.remote = remote;
                                 whole.strategy = strategy;
                                 whole.whole = true;
                                 promise->addResult(whole);
                             } catch (...) {
                                 promise->setException(std::current_exception());
                             }
                         }
                         promise->finish();
                     });
    // A cancel of the pull's future reaches the fetch.
    auto *canceller = new QFutureWatcher<FetchedPull>(watcher);
    QObject::connect(canceller, &QFutureWatcherBase::canceled, watcher, [fetching]() mutable { fetching.cancel(); });
    canceller->setFuture(future);
    watcher->setFuture(fetching);
    return future;
}

QFuture<MergeResult> GitServiceProtocol::pullFetched(const RepoEntry &repo, const FetchedPull &fetched)
{
    // Only the remote and strategy are read here; the whole pull then runs through pull.
    return pull(repo, fetched.remote, fetched.strategy);
}

QFuture<DiffResult> GitServiceProtocol::diff(const RepoEntry &repo, const DiffContext &context)
{
    return diff(repo, context, std::nullopt);
}

QFuture<ConflictSides> GitServiceProtocol::conflictSides(const RepoEntry &)
{
    return QtFuture::makeReadyFuture(ConflictSides());
}

QFuture<std::optional<QString>> GitServiceProtocol::preparedCommitMessage(const RepoEntry &)
{
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

QFuture<RebaseListing> GitServiceProtocol::rebaseListing(const RepoEntry &repo, const QString &onto)
{
    return rebaseTodoList(repo, onto).then([](const QList<RebaseTodoEntry> &entries) {
        // The basis stays default-constructed, because rebaseTodoList yields only the entries.
        return RebaseListing{RebaseBasis(), entries};
    });
}

// The loaded conflict is ignored, so nothing is compared with it: a write that succeeds gives
// saved, and one that fails passes its exception on, since the continuation is then skipped.
QFuture<ConflictSaveOutcome> GitServiceProtocol::saveLoadedConflict(const RepoEntry &repo, const QString &path,
                                                                    const LoadedConflict &,
                                                                    const ConflictResolution &resolution)
{
    QFuture<void> written;
    switch (resolution.side) {
    case ConflictResolution::Side::ours:
        written = resolveConflictUsingOurs(repo, path);
        break;
    case ConflictResolution::Side::theirs:
        written = resolveConflictUsingTheirs(repo, path);
        break;
    case ConflictResolution::Side::none:
        // The resolution's text is used only here; choosing a side ignores it.
        written = writeResolvedFile(repo, path, resolution.text);
        break;
    }
    return written.then([] { return ConflictSaveOutcome::saved; });
}
