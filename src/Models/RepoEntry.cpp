/*
 * Maps repository states to their raw texts and back through one table, and hashes states and
 * entries. An entry's hash threads one seed through all the fields its equality compares, the
 * state last and by its raw text.
 */
#include "Models/RepoEntry.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The count must equal the number of rows: a spare slot would be value-initialised to clean with
// an empty text, and an empty string would then be read as clean. A state without a row has no
// text.
constexpr std::array<std::pair<RepositoryState, QStringView>, 7> rawValues = {{
    {RepositoryState::clean, u"clean"},
    {RepositoryState::merging, u"merging"},
    {RepositoryState::rebasing, u"rebasing"},
    {RepositoryState::cherryPicking, u"cherryPicking"},
    {RepositoryState::reverting, u"reverting"},
    {RepositoryState::bisecting, u"bisecting"},
    {RepositoryState::applyingMailbox, u"applyingMailbox"},
}};

// Absent and present-but-empty must not hash alike.
size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

} // namespace

QString rawValue(RepositoryState state)
{
    for (const auto &[candidate, text] : rawValues)
        if (candidate == state)
            return text.toString();
    return {};
}

std::optional<RepositoryState> repositoryStateFromRawValue(const QString &text)
{
    for (const auto &[state, raw] : rawValues)
        if (raw == text)
            return state;
    return std::nullopt;
}

bool hasStoppedOperation(RepositoryState state)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a state is added.
    switch (state) {
    case RepositoryState::merging:
    case RepositoryState::rebasing:
    case RepositoryState::cherryPicking:
    case RepositoryState::reverting:
        return true;
    case RepositoryState::clean:
    case RepositoryState::bisecting:
    case RepositoryState::applyingMailbox:
        break;
    }
    return false;
}

size_t qHash(RepositoryState state, size_t seed) noexcept
{
    return qHash(rawValue(state), seed);
}

size_t qHash(const RepoEntry &entry, size_t seed) noexcept
{
    seed = qHash(entry.path, seed);
    seed = hashOptional(entry.gitDirPath, seed);
    seed = qHash(entry.isBare, seed);
    seed = hashOptional(entry.currentBranch, seed);
    seed = hashOptional(entry.headHash, seed);
    return qHash(entry.state, seed);
}
