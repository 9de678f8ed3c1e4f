#pragma once

// Steps shared by the sidebar's operations (SidebarViewModelCheckout.cpp, ...Merge.cpp,
// ...Refs.cpp and ...Stash.cpp).

#include "Models/BranchEntry.h"
#include "Models/RepoEntry.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>

class GitServiceProtocol;
class OperationReport;

namespace SidebarOperations {

// "<remote>/<branch>" of a "refs/remotes/..." name; empty for any other.
QString remoteShortRef(const QString &fullRefName);

// A failure found by the operation itself rather than by git.
OperationFailure ownFailure(const QString &description, const QString &logSafe);

// The remote of a remote-tracking branch, from the configured remotes; a failure when there is
// none or the listing failed. Neither: cancelled.
QCoro::Task<ServiceAnswer<SidebarViewModel::RemoteBranchRef>>
resolveRemoteBranch(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, BranchEntry branch);

// The end of an operation that may have moved HEAD or the branch under it, while the model
// lives: the branches reload (when a repository is given) and the tab hears of it.
void headChanged(const QPointer<SidebarViewModel> &self, const std::optional<RepoEntry> &reload);

// A tip or object the user saw, as a change carries it; none when the record had none.
std::optional<QString> shown(const QString &hash);

// When `error` is the refusal of a ref that is no longer as the user saw it, reports it as a
// notice (`format` takes the ref's name) and returns true: nothing was done.
bool reportedStale(const OperationReport &report, const std::exception_ptr &error, const QString &format);

// Whether a merge or rebase asked on a detached HEAD finds a branch checked out at its turn: then
// it does nothing and says so. Reported and true in that case only.
QCoro::Task<bool> leftDetachedHead(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                   std::optional<SidebarViewModel::AskedHead> askedOn, const OperationReport &report,
                                   QString format);

} // namespace SidebarOperations
