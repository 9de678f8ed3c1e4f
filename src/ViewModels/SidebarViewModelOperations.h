#pragma once

// Steps shared by the sidebar's operations (SidebarViewModelCheckout.cpp, ...Merge.cpp,
// ...Refs.cpp and ...Stash.cpp).

#include "Models/BranchEntry.h"
#include "Models/RepoEntry.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>

class GitServiceProtocol;

namespace SidebarOperations {

// "<remote>/<branch>" of a "refs/remotes/..." name; empty for any other.
QString remoteShortRef(const QString &fullRefName);

// A failure found by the operation itself rather than by git.
OperationFailure ownFailure(const QString &description, const QString &logSafe);

// The remote of a remote-tracking branch, from the configured remotes; a failure when there is
// none or the listing failed. Neither: cancelled.
QCoro::Task<ServiceAnswer<SidebarViewModel::RemoteBranchRef>>
resolveRemoteBranch(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, BranchEntry branch);

} // namespace SidebarOperations
