#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

// The multi-step operation that was in progress when a repository was opened.
enum class RepositoryState {
    clean,
    merging,
    rebasing,
    cherryPicking,
    reverting,
    bisecting,
    applyingMailbox,
};

// The state's raw text: its case name ("clean", "cherryPicking", ...).
QString rawValue(RepositoryState state);
// Only the exact raw texts name a state; any other text (other letter case included) names none.
std::optional<RepositoryState> repositoryStateFromRawValue(const QString &text);
// A merge, rebase, cherry-pick or revert has stopped and waits to be continued or aborted.
bool hasStoppedOperation(RepositoryState state);
// A state hashes as its raw text.
size_t qHash(RepositoryState state, size_t seed = 0) noexcept;

// One opened repository, as it was at the moment of opening. Nothing updates an entry in place:
// a holder that needs the current branch, head or state opens the path again.
struct RepoEntry
{
    // Its real top folder as open gives it (links resolved, no trailing slash): where git runs.
    QString path;
    // Absolute; always set by open.
    std::optional<QString> gitDirPath;
    bool isBare = false;
    // Absent on a detached HEAD.
    std::optional<QString> currentBranch;
    // 40 hexadecimal digits; absent without commits.
    std::optional<QString> headHash;
    RepositoryState state = RepositoryState::clean;

    // A re-opened repository keeps its identity even when its branch or head changed.
    const QString &id() const { return path; }

    friend bool operator==(const RepoEntry &, const RepoEntry &) = default;
};

size_t qHash(const RepoEntry &entry, size_t seed = 0) noexcept;
