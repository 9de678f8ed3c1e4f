#pragma once

#include "Models/ConflictEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

// The outcomes of the repository actions that can end in more than one way. Each is a variant of
// one small struct per case, named after the case. None of them has equality: callers switch on
// the case, they never compare results.

// A merge, a fast-forward merge or a pull.
namespace MergeResultCase {
struct alreadyUpToDate {};
struct fastForward { QString newHead; };
struct merged { QString commitHash; };
struct conflict { QList<ConflictEntry> files; };
} // namespace MergeResultCase

struct MergeResult : std::variant<MergeResultCase::alreadyUpToDate, MergeResultCase::fastForward,
                                  MergeResultCase::merged, MergeResultCase::conflict>
{
    using alreadyUpToDate = MergeResultCase::alreadyUpToDate;
    using fastForward = MergeResultCase::fastForward;
    using merged = MergeResultCase::merged;
    using conflict = MergeResultCase::conflict;
    using variant::variant;

    // The text form for log lines, such as `merged(commitHash: "abc")`.
    QString description() const;
};

// A plain (non-interactive) rebase. Its conflict carries no stop position: the hash is empty and
// both steps are 0.
namespace RebaseResultCase {
struct success {};
struct alreadyUpToDate {};
struct conflict
{
    QString stoppedAtHash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QList<ConflictEntry> files;
};
} // namespace RebaseResultCase

struct RebaseResult : std::variant<RebaseResultCase::success, RebaseResultCase::alreadyUpToDate,
                                   RebaseResultCase::conflict>
{
    using success = RebaseResultCase::success;
    using alreadyUpToDate = RebaseResultCase::alreadyUpToDate;
    using conflict = RebaseResultCase::conflict;
    using variant::variant;

    QString description() const;
};

// An interactive rebase, or continuing or skipping one that stopped.
namespace InteractiveRebaseResultCase {
struct success {};
struct conflict
{
    QString stoppedAtHash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QList<ConflictEntry> files;
};
// Stopped at a step without unmerged paths (an "edit" step, or any stop that left no conflict).
struct editStop
{
    QString hash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
};
} // namespace InteractiveRebaseResultCase

struct InteractiveRebaseResult
    : std::variant<InteractiveRebaseResultCase::success, InteractiveRebaseResultCase::conflict,
                   InteractiveRebaseResultCase::editStop>
{
    using success = InteractiveRebaseResultCase::success;
    using conflict = InteractiveRebaseResultCase::conflict;
    using editStop = InteractiveRebaseResultCase::editStop;
    using variant::variant;

    QString description() const;
};

// A cherry-pick, a revert, a stash pop or a stash apply.
namespace OperationResultCase {
// The git command service never fills commitHash; callers must not rely on it.
struct success { std::optional<QString> commitHash; };
struct conflict { QList<ConflictEntry> files; };
} // namespace OperationResultCase

struct OperationResult : std::variant<OperationResultCase::success, OperationResultCase::conflict>
{
    using success = OperationResultCase::success;
    using conflict = OperationResultCase::conflict;
    using variant::variant;

    QString description() const;
};
