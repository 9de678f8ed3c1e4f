#pragma once

#include "Models/OperationResults.h"
#include "Models/PullStrategy.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

class GitServiceProtocol;
class RunningCall;

// How a pull ended at its turn: what git did, or, when the branch it was asked on is no longer
// checked out, why nothing was merged (a notice).
struct PullOutcome
{
    std::optional<MergeResult> result;
    QString notMerged;
};

// A pull as two steps in the repository's order. Its fetch is handed on in a turn that ends at
// once and waits for the remote beside the local work; the merge or rebase of what it brought
// then takes a turn of its own, into the branch it was asked on, and works on that branch as it
// is by then. A push asked for in between waits for that merge. `running` holds the fetch, so a
// cancel ends the pull while it waits for its remote or for its turn; the local step, once
// started, is never cut short and offers no cancel. Throws the error of either step, or
// OperationCancelledError.
QCoro::Task<PullOutcome> pullInTurns(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QString remote,
                                     PullStrategy strategy, std::shared_ptr<RunningCall> running);
