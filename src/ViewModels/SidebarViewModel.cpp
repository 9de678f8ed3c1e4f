/*
 * Fills a repository sidebar from asynchronous git reads and tracks its selection, pending
 * confirmations and remote calls. A public load call raises a counter and starts a coroutine,
 * which runs at once up to its first wait. After the wait it checks a QPointer and the counter
 * before it touches the model, since both the model's life and the chosen repository may have
 * changed. Branches are applied first and their slower details afterwards. Setters compare before
 * they store, so their signals mean a real change. Calls to a remote are also registered by run
 * number, which lets the user or the model's end stop them.
 */
#include "ViewModels/SidebarViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Services/Scheduler.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// The value of a detail read, or the fallback when it failed.
template <class T>
QCoro::Task<T> valueOr(QFuture<T> future, T fallback)
{
    // The parameters are taken by value because the coroutine outlives the call expression;
    // references to temporaries would dangle after the wait.
    ServiceAnswer<T> answer = co_await answerOf(std::move(future));
    // An answer without a value gives the fallback whether the read failed or was cancelled, so
    // the caller cannot tell either from a genuine empty result.
    co_return answer.value ? std::move(*answer.value) : std::move(fallback);
}

} // namespace

SidebarViewModel::SidebarViewModel(std::shared_ptr<GitServiceProtocol> service, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_scheduler(scheduler)
{
}

// Both the local timer and the remote work are ended here; coroutines still waiting find their
// QPointer null when they resume.
SidebarViewModel::~SidebarViewModel()
{
    if (m_navigationDelay.isRunning())
        m_navigationDelay.cancel();
    // A remote that never answers must not keep its git waiting after the tab has gone.
    endRemoteWork();
}

void SidebarViewModel::endRemoteWork()
{
    // The tag read is held apart from the operations' calls, so it needs its own cancel and is not
    // part of the logged count.
    m_remoteTagRead.cancel();
    if (const qsizetype ended = m_remoteCalls.cancel(); ended > 0)
        Log::refs().info("op=sidebar.close endedRemoteCalls=%ld", qint64(ended));
}

void SidebarViewModel::stopRemoteWork(quint64 run)
{
    // An unknown or already ended run yields a null pointer from the hash, so a late press on
    // cancel does nothing.
    if (const std::shared_ptr<RunningCall> running = m_activityRuns.value(run))
        running->cancel();
}

quint64 SidebarViewModel::beginActivity(const QString &message, const std::shared_ptr<RunningCall> &running)
{
    // Incremented before use, so the first run is number 1 and no two runs of this model share a
    // number.
    const quint64 run = ++m_nextActivityRun;
    // Registered before the signal: a slot that calls stopRemoteWork(run) straight away must find
    // the run.
    m_activityRuns.insert(run, running);
    Q_EMIT activityChanged(run, message, true);
    // Its merge has started: the cancel is no longer offered.
    running->whenUnstoppable([self = QPointer(this), run, message] {
        // The callback may come after the run has ended or the model has gone. Without the check
        // on the run, it would show a message that nothing takes down again.
        if (self && self->m_activityRuns.contains(run))
            Q_EMIT self->activityChanged(run, message, false);
    });
    return run;
}

void SidebarViewModel::endActivity(quint64 run)
{
    // Only a run still registered emits, so a second end of the same run stays silent.
    if (m_activityRuns.remove(run))
        Q_EMIT activityChanged(run, std::nullopt, false);
}

// Ties a call to both ways of stopping it: m_remoteCalls for the end of the tab, and the run
// number for the user. The answer reaches the caller even if the model was destroyed during the
// wait, so the caller must check for that itself.
QCoro::Task<ServiceAnswer<ServiceDone>> SidebarViewModel::shownRemoteCall(QFuture<void> call, QString message)
{
    const QPointer<SidebarViewModel> self(this);
    const auto running = std::make_shared<RunningCall>();
    // The call is handed over before `running` is published, so a cancel that arrives at once
    // already has something to stop.
    running->hold(call);
    m_remoteCalls.add(running);
    const quint64 run = beginActivity(message, running);
    const ServiceAnswer<ServiceDone> answer = co_await answerOf(call);
    if (self)
        self->endActivity(run);
    co_return answer;
}

void SidebarViewModel::setInteractiveRebaseContext(const std::optional<InteractiveRebaseContext> &context)
{
    if (context == m_interactiveRebaseContext)
        return;
    m_interactiveRebaseContext = context;
    Q_EMIT interactiveRebaseContextChanged();
}

void SidebarViewModel::setPendingForceDeleteBranch(const std::optional<BranchEntry> &branch)
{
    if (branch == m_pendingForceDeleteBranch)
        return;
    m_pendingForceDeleteBranch = branch;
    Q_EMIT pendingChanged();
}

void SidebarViewModel::setPendingRemoteDeleteBranch(const std::optional<BranchEntry> &branch)
{
    if (branch == m_pendingRemoteDeleteBranch)
        return;
    m_pendingRemoteDeleteBranch = branch;
    Q_EMIT pendingChanged();
}

void SidebarViewModel::setPendingDeleteTag(const std::optional<TagEntry> &tag)
{
    // Tags are compared by id alone: two empty values or two tags with the same id count as no
    // change, and the tag already stored is then kept.
    if (tag.has_value() == m_pendingDeleteTag.has_value() && (!tag || (tag->id() == m_pendingDeleteTag->id())))
        return;
    m_pendingDeleteTag = tag;
    Q_EMIT pendingChanged();
}

void SidebarViewModel::setPendingDropStash(const std::optional<StashEntry> &stash)
{
    if (stash == m_pendingDropStash)
        return;
    m_pendingDropStash = stash;
    Q_EMIT pendingChanged();
}

// Adds a name without asking the remote and leaves m_remoteTagNamesKnown as it was: one known tag
// does not amount to an answer about the others.
void SidebarViewModel::insertRemoteTagName(const QString &name)
{
    if (m_remoteTagNames.contains(name))
        return;
    m_remoteTagNames.insert(name);
    Q_EMIT remoteTagNamesChanged();
}

QFuture<void> SidebarViewModel::readRemoteTagNames(const RepoEntry &repo, const QString &remote)
{
    // Only one tag read is wanted at a time. The counter raised below also covers a read that had
    // finished but whose coroutine has not yet resumed.
    m_remoteTagRead.cancel();
    if (m_remoteTagsRepoPath != repo.path) {
        // Another repository's answer says nothing about this one.
        m_remoteTagsRepoPath = repo.path;
        m_remoteTagNames.clear();
        m_remoteTagNamesKnown = false;
        Q_EMIT remoteTagNamesChanged();
    }
    m_remoteTagRead = m_service->remoteTagNames(repo, remote);
    runRemoteTagLoad(repo, m_remoteTagRead, ++m_remoteTagGeneration);
    // This future shares its state with the read, so a cancel by the caller reaches the git call
    // and is seen by runRemoteTagLoad.
    return QFuture<void>(m_remoteTagRead);
}

QCoro::Task<> SidebarViewModel::runRemoteTagLoad(RepoEntry repo, QFuture<QStringList> reading, quint64 generation)
{
    const QPointer<SidebarViewModel> self(this);
    const ServiceAnswer<QStringList> answer = co_await answerOf(reading);
    // The null test comes first because the other two read members of the model. A read that was
    // replaced must not overwrite the names of a newer one.
    if (!self || m_remoteTagGeneration != generation || m_remoteTagsRepoPath != repo.path)
        co_return;
    // Stopped by the user with the operation it belongs to: no failure.
    if (reading.isCanceled())
        co_return;
    // A failure leaves both the names and the known flag untouched, so an earlier answer stays on
    // show.
    if (answer.failure) {
        Log::ui().error("op=tags.remote.load reason=%{public}s", answer.failure->logSafeDescription);
        co_return;
    }
    if (!answer.value)
        co_return;
    m_remoteTagNames = QSet<QString>(answer.value->cbegin(), answer.value->cend());
    m_remoteTagNamesKnown = true;
    Q_EMIT remoteTagNamesChanged();
}

std::optional<BranchEntry> SidebarViewModel::currentBranch() const
{
    for (const BranchEntry &branch : m_localBranches) {
        if (branch.isCurrent)
            return branch;
    }
    return std::nullopt;
}

SidebarViewModel::AskedHead SidebarViewModel::shownHead() const
{
    // git lists a detached HEAD as a current entry of its own, "(HEAD detached at …)".
    const std::optional<BranchEntry> current = currentBranch();
    // The ref name tells a branch from a detached entry: "refs/heads/main" gives its name, while
    // "(HEAD detached at …)" lacks the prefix and gives an empty head.
    if (current && current->fullRefName.startsWith(u"refs/heads/"_s))
        return {current->name};
    return {};
}

// Empty both without a current branch and for a current branch that tracks nothing.
std::optional<UpstreamInfo> SidebarViewModel::currentUpstream() const
{
    const std::optional<BranchEntry> current = currentBranch();
    return current ? current->upstream : std::nullopt;
}

void SidebarViewModel::selectBranch(const BranchEntry &branch)
{
    Log::ui().debug("op=branch.selected");
    // Compared before the fields are overwritten. Choosing the same branch again after its flag
    // has cleared counts as a change, since the flag goes up again.
    const bool changed = m_selectedBranchName != branch.name || !m_isNavigatingToCommit
                         || m_selectedBranchHash != branch.hash;
    m_selectedBranchName = branch.name;
    m_isNavigatingToCommit = true;
    m_selectedBranchHash = branch.hash;
    if (changed)
        Q_EMIT selectionChanged();
    if (m_navigationDelay.isRunning())
        m_navigationDelay.cancel();
    // Started before branchSelected goes out, so a graph that acknowledges from within the signal
    // ends this wait rather than one that starts later.
    runNavigationWait(++m_navigationGeneration);
    Q_EMIT branchSelected(branch);
}

void SidebarViewModel::selectTag(const TagEntry &tag)
{
    // The commit the tag points at is preferred; a tag without a separate target is selected by
    // its own hash.
    const QString hash = tag.targetHash.value_or(tag.hash);
    const bool changed = m_selectedBranchName != tag.name || !m_isNavigatingToCommit || m_selectedBranchHash != hash;
    m_selectedBranchName = tag.name;
    m_isNavigatingToCommit = true;
    m_selectedBranchHash = hash;
    if (changed)
        Q_EMIT selectionChanged();
    if (m_navigationDelay.isRunning())
        m_navigationDelay.cancel();
    runNavigationWait(++m_navigationGeneration);
}

QCoro::Task<> SidebarViewModel::runNavigationWait(quint64 navigation)
{
    const QPointer<SidebarViewModel> self(this);
    m_navigationDelay = m_scheduler.delay(navigationTimeoutMs);
    // A copy in the coroutine, because a newer selection replaces the member and the model may be
    // gone. It shares the state, so a cancel through the member shows here.
    QFuture<void> delay = m_navigationDelay;
    co_await delay;
    // A cancelled wait, a newer selection or an acknowledgement leaves the flag alone.
    if (!self || delay.isCanceled() || navigation != self->m_navigationGeneration)
        co_return;
    self->setNavigating(false);
}

void SidebarViewModel::acknowledgeNavigation()
{
    // Cancelling alone would miss a delay that has run out but whose coroutine has not resumed;
    // the raised number makes that wait do nothing.
    ++m_navigationGeneration;
    if (m_navigationDelay.isRunning())
        m_navigationDelay.cancel();
    m_navigationDelay = {};
    setNavigating(false);
}

void SidebarViewModel::setNavigating(bool navigating)
{
    if (navigating == m_isNavigatingToCommit)
        return;
    m_isNavigatingToCommit = navigating;
    Q_EMIT selectionChanged();
}

// Joins the fields with colons: current main at abc, two ahead of origin/main, gives
// "refs/heads/main:abc:*:origin/main:2:0:". Without an upstream it gives "refs/heads/main:abc:*:".
// As a set, the result does not depend on the order git lists the refs in.
QSet<QString> SidebarViewModel::refFingerprint(const QList<BranchEntry> &branches)
{
    // Besides the ref and its commit, the current mark and the tracking state: a checkout of a
    // branch at the same commit, or a new upstream count, must reach the trees' rows too.
    QSet<QString> fingerprint;
    fingerprint.reserve(branches.size());
    for (const BranchEntry &branch : branches) {
        QString entry = branch.fullRefName + u':' + branch.hash + u':' + (branch.isCurrent ? u"*"_s : QString());
        if (branch.upstream) {
            entry += u':' + branch.upstream->name + u':' + QString::number(branch.upstream->ahead) + u':'
                     + QString::number(branch.upstream->behind) + u':' + (branch.upstream->isGone ? u"gone"_s : QString());
        } else {
            entry += u":"_s;
        }
        fingerprint.insert(entry);
    }
    return fingerprint;
}

QList<RemoteBranchTree> SidebarViewModel::remoteTrees(const QList<RemoteBranchGroup> &groups)
{
    QList<RemoteBranchTree> trees;
    trees.reserve(groups.size());
    for (const RemoteBranchGroup &group : groups) {
        const QString prefix = group.remote + u'/';
        // Works on a copy, so the groups keep their full names. For the remote "origin",
        // "origin/feature/x" becomes "feature/x"; otherwise the remote's name would appear again
        // as a folder inside its own tree.
        QList<BranchEntry> stripped = group.branches;
        for (BranchEntry &branch : stripped) {
            if (branch.name.startsWith(prefix))
                branch.name = branch.name.mid(prefix.size());
        }
        trees.append({group.remote, BranchTreeNode::buildTree(stripped, group.remote)});
    }
    return trees;
}

void SidebarViewModel::loadBranches(const RepoEntry &repo)
{
    // A fingerprint of another repository must not make this load look like a quiet refresh, so
    // without one the details flag is raised again.
    if (!m_repo || *m_repo != repo)
        m_cachedRefFingerprint.clear();
    m_repo = repo;
    const quint64 generation = ++m_loadBranchesGeneration;
    Log::ui().debug("op=branches.load");
    runLoad(repo, generation);
}

QCoro::Task<> SidebarViewModel::runLoad(RepoEntry repo, quint64 generation)
{
    const QPointer<SidebarViewModel> self(this);
    // Keeps the service alive for the whole coroutine: the merged-branch query below is made
    // before the model is checked again, when m_service may no longer exist.
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const auto current = [&] { return self && self->m_loadBranchesGeneration == generation; };

    // Read before the first wait, because this load replaces the fingerprint further down.
    const bool hadFingerprint = !m_cachedRefFingerprint.isEmpty();
    setLoading(true);
    setLoadError(std::nullopt);

    QList<BranchEntry> branches;
    ServiceAnswer<QList<BranchEntry>> listing = co_await answerOf(service->branches(repo));
    try {
        listing.rethrow();
    } catch (const std::exception &error) {
        if (current()) {
            Log::ui().error("op=branches.load reason=%{public}s", logSafeDescription(error));
            self->setLoadError(toastErrorText(error));
            self->setLoading(false);
        }
        co_return;
    }
    // A superseded load leaves the loading flag up, as the newer load has taken it over and will
    // lower it.
    if (!current())
        co_return;
    if (!listing.value) {
        setLoading(false); // cancelled without an answer: the service is going away
        co_return;
    }
    branches = std::move(*listing.value);

    QList<BranchEntry> local;
    QList<BranchEntry> remote;
    for (const BranchEntry &branch : std::as_const(branches))
        (branch.isRemote ? remote : local).append(branch);

    QSet<QString> fingerprint = refFingerprint(branches);
    // Must be worked out before the next line moves the new fingerprint into the cache.
    const bool refsUnchanged = fingerprint == m_cachedRefFingerprint;
    m_cachedRefFingerprint = std::move(fingerprint);
    // The lists are compared in order, the fingerprint is not: a mere reordering emits
    // branchesChanged but keeps the trees as they are.
    if (local != m_localBranches || remote != m_remoteBranches) {
        m_localBranches = local;
        m_remoteBranches = remote;
        Q_EMIT branchesChanged();
    }
    if (!refsUnchanged) {
        m_localTree = BranchTreeNode::buildTree(local, u"local"_s);
        m_remoteGroupedTree = BranchTreeNode::groupByRemote(remote);
        m_remoteGroupedTreeNodes = remoteTrees(m_remoteGroupedTree);
        Q_EMIT treesChanged();
    }
    Q_EMIT branchesLoaded(local);
    // A slot of the signals above may have destroyed the model.
    if (!self)
        co_return;
    // Lowered before the details are read, so the branches can be used while tags and stashes are
    // still on their way.
    setLoading(false);
    Log::ui().debug("op=branches.load localCount=%ld remoteCount=%ld", qint64(local.size()), qint64(remote.size()));

    // A refresh that finds the same refs reads the details without raising the flag, so it shows
    // no progress; a first load or changed refs raise it.
    const bool detailsRaised = !(hadFingerprint && refsUnchanged);
    if (detailsRaised)
        setLoadingDetails(true);

    // The three reads run together; they are awaited in this order.
    QFuture<std::optional<QString>> defaultRead = service->defaultBranch(repo);
    QFuture<QList<TagEntry>> tagsRead = service->listTags(repo);
    QFuture<QList<StashEntry>> stashRead = service->stashList(repo);
    const std::optional<QString> defaultBranch = co_await valueOr(defaultRead, std::optional<QString>());
    const QList<TagEntry> tags = co_await valueOr(tagsRead, QList<TagEntry>());
    const QList<StashEntry> stashes = co_await valueOr(stashRead, QList<StashEntry>());
    QSet<QString> merged;
    // With 200 local branches the query is still made, with 201 it is not. Without it, or without
    // a default branch, the merged set stays empty.
    if (defaultBranch && local.size() <= mergedBranchesLimit) {
        QFuture<QStringList> mergedRead = service->mergedBranches(repo, *defaultBranch);
        const QStringList names = co_await valueOr(mergedRead, QStringList());
        merged = QSet<QString>(names.cbegin(), names.cend());
    }
    if (!self)
        co_return;
    if (!current()) {
        // The load that raised the flag lowers it, even when a newer load took over.
        if (detailsRaised)
            self->setLoadingDetails(false);
        co_return;
    }
    if (defaultBranch != m_mainBranchName || merged != m_mergedBranchNames) {
        m_mainBranchName = defaultBranch;
        m_mergedBranchNames = merged;
        Q_EMIT detailsChanged();
    }
    if (tags != m_localTags) {
        m_localTags = tags;
        Q_EMIT tagsChanged();
    }
    setStashEntries(stashes);
    if (detailsRaised)
        setLoadingDetails(false);
    Log::ui().debug("op=branches.loadDetails tagCount=%ld", qint64(tags.size()));
}

void SidebarViewModel::loadStashes(const RepoEntry &repo)
{
    runStashLoad(repo, ++m_loadStashesGeneration);
}

// Has its own counter, so a branch load does not make a stash load stale.
QCoro::Task<> SidebarViewModel::runStashLoad(RepoEntry repo, quint64 generation)
{
    const QPointer<SidebarViewModel> self(this);
    const ServiceAnswer<QList<StashEntry>> listing = co_await answerOf(m_service->stashList(repo));
    try {
        listing.rethrow();
        // A cancelled listing has neither value nor failure and keeps the present stashes, whereas
        // a failure empties them below.
        if (listing.value && self && self->m_loadStashesGeneration == generation)
            self->setStashEntries(*listing.value);
    } catch (const std::exception &error) {
        if (self && self->m_loadStashesGeneration == generation) {
            Log::staging().error("op=stash.list reason=%{public}s", logSafeDescription(error));
            self->setStashEntries({});
        }
    }
}

void SidebarViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT loadingChanged();
}

// Shares loadingChanged with setLoading and setLoadError, so a listener has to read all three
// states to learn which one moved.
void SidebarViewModel::setLoadingDetails(bool loading)
{
    if (loading == m_isLoadingDetails)
        return;
    m_isLoadingDetails = loading;
    Q_EMIT loadingChanged();
}

void SidebarViewModel::setLoadError(const std::optional<QString> &error)
{
    if (error == m_loadError)
        return;
    m_loadError = error;
    Q_EMIT loadingChanged();
}

// Both the full load and the stash load end here; an equal list emits nothing.
void SidebarViewModel::setStashEntries(const QList<StashEntry> &stashes)
{
    if (stashes == m_stashEntries)
        return;
    m_stashEntries = stashes;
    Q_EMIT stashesChanged();
}
