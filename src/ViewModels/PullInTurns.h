#pragma once

#include "Models/OperationResults.h"
#include "Models/PullStrategy.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>

class GitServiceProtocol;
class RunningCall;

// A pull as two steps in the repository's order. Its fetch is handed on in a turn that ends at
// once and waits for the remote beside the local work; the merge or rebase of what it brought
// then takes a turn of its own and works on the tree as it is by then. `running` holds the fetch,
// so a cancel ends the pull while it waits for its remote or for its turn; the local step, once
// started, is never cut short. Throws the error of either step, or OperationCancelledError.
QCoro::Task<MergeResult> pullInTurns(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QString remote,
                                     PullStrategy strategy, std::shared_ptr<RunningCall> running);
