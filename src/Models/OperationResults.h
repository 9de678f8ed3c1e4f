#pragma once

#include "Models/ConflictEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

// The outcomes of the repository actions that can end in more than one way. Each is a variant of
// one small struct per case, made with the lower-case factory of the case's name. None of them
// has equality: callers look at the case, they never compare results.

namespace MergeResultCase {
struct AlreadyUpToDate {};
struct FastForward { QString newHead; };
// `rebased`: a pull replayed the branch's own commits on the remote's instead of merging.
struct Merged { QString commitHash; bool rebased = false; };
struct Conflict { QList<ConflictEntry> files; };
} // namespace MergeResultCase

// A merge, a fast-forward merge or a pull.
struct MergeResult : std::variant<MergeResultCase::AlreadyUpToDate, MergeResultCase::FastForward,
                                  MergeResultCase::Merged, MergeResultCase::Conflict>
{
    using AlreadyUpToDate = MergeResultCase::AlreadyUpToDate;
    using FastForward = MergeResultCase::FastForward;
    using Merged = MergeResultCase::Merged;
    using Conflict = MergeResultCase::Conflict;
    using Base = std::variant<AlreadyUpToDate, FastForward, Merged, Conflict>;
    using Base::Base;

    static MergeResult alreadyUpToDate() { return AlreadyUpToDate{}; }
    static MergeResult fastForward(const QString &newHead) { return FastForward{newHead}; }
    static MergeResult merged(const QString &commitHash) { return Merged{commitHash}; }
    static MergeResult rebased(const QString &newHead) { return Merged{newHead, true}; }
    static MergeResult conflict(const QList<ConflictEntry> &files) { return Conflict{files}; }

    const Base &base() const { return *this; }
    // The text form for log lines, such as `merged(commitHash: "abc")`.
    QString description() const;
};

namespace RebaseResultCase {
struct Success {};
struct AlreadyUpToDate {};
struct Conflict
{
    QString stoppedAtHash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QList<ConflictEntry> files;
};
} // namespace RebaseResultCase

// A plain (non-interactive) rebase. Its conflict carries no stop position: the hash is empty and
// both steps are 0.
struct RebaseResult : std::variant<RebaseResultCase::Success, RebaseResultCase::AlreadyUpToDate,
                                   RebaseResultCase::Conflict>
{
    using Success = RebaseResultCase::Success;
    using AlreadyUpToDate = RebaseResultCase::AlreadyUpToDate;
    using Conflict = RebaseResultCase::Conflict;
    using Base = std::variant<Success, AlreadyUpToDate, Conflict>;
    using Base::Base;

    static RebaseResult success() { return Success{}; }
    static RebaseResult alreadyUpToDate() { return AlreadyUpToDate{}; }
    static RebaseResult conflict(const QString &stoppedAtHash, qint64 currentStep, qint64 totalSteps,
                                 const QList<ConflictEntry> &files)
    {
        return Conflict{stoppedAtHash, currentStep, totalSteps, files};
    }

    const Base &base() const { return *this; }
    QString description() const;
};

namespace InteractiveRebaseResultCase {
struct Success {};
struct Conflict
{
    QString stoppedAtHash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QList<ConflictEntry> files;
};
// Stopped at a step without unmerged paths (an "edit" step, or any stop that left no conflict).
struct EditStop
{
    QString hash;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
};
// Nothing was rebased: the repository no longer stands where the plan was listed.
struct Outdated
{
    enum class Change {
        // Another branch, or a detached HEAD, is checked out.
        branchSwitched,
        // The branch's tip has commits on top of the listed one.
        newCommits,
        // The branch's tip no longer holds the listed one (an amend, a reset, a rebase).
        rewritten,
        // The base names another commit than the one listed, or none.
        baseMoved,
    };
    Change change = Change::newCommits;
    // The branch checked out now, short; empty for a detached HEAD.
    QString checkedOut;
};
} // namespace InteractiveRebaseResultCase

// An interactive rebase, or continuing or skipping one that stopped. The steps are git's own
// numbers of the step it stopped at and of the whole plan.
struct InteractiveRebaseResult
    : std::variant<InteractiveRebaseResultCase::Success, InteractiveRebaseResultCase::Conflict,
                   InteractiveRebaseResultCase::EditStop, InteractiveRebaseResultCase::Outdated>
{
    using Success = InteractiveRebaseResultCase::Success;
    using Conflict = InteractiveRebaseResultCase::Conflict;
    using EditStop = InteractiveRebaseResultCase::EditStop;
    using Outdated = InteractiveRebaseResultCase::Outdated;
    using Base = std::variant<Success, Conflict, EditStop, Outdated>;
    using Base::Base;

    static InteractiveRebaseResult success() { return Success{}; }
    static InteractiveRebaseResult conflict(const QString &stoppedAtHash, qint64 currentStep, qint64 totalSteps,
                                            const QList<ConflictEntry> &files)
    {
        return Conflict{stoppedAtHash, currentStep, totalSteps, files};
    }
    static InteractiveRebaseResult editStop(const QString &hash, qint64 currentStep, qint64 totalSteps)
    {
        return EditStop{hash, currentStep, totalSteps};
    }

    const Base &base() const { return *this; }
    QString description() const;
};

namespace OperationResultCase {
// The git command service never fills commitHash; callers must not rely on it.
struct Success { std::optional<QString> commitHash; };
struct Conflict { QList<ConflictEntry> files; };
} // namespace OperationResultCase

// A cherry-pick, a revert, a stash pop or a stash apply.
struct OperationResult : std::variant<OperationResultCase::Success, OperationResultCase::Conflict>
{
    using Success = OperationResultCase::Success;
    using Conflict = OperationResultCase::Conflict;
    using Base = std::variant<Success, Conflict>;
    using Base::Base;

    static OperationResult success(const std::optional<QString> &commitHash = std::nullopt)
    {
        return Success{commitHash};
    }
    static OperationResult conflict(const QList<ConflictEntry> &files) { return Conflict{files}; }

    const Base &base() const { return *this; }
    QString description() const;
};
