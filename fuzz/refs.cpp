/*
 * Reads one input as a branch list, as a tracking text, as a tag list and as a stash list. Each
 * reader runs twice and must repeat its result, which is then held to rules that do not depend on
 * the input.
 */
#include "FuzzSupport.h"

#include "Parsing/RefListParser.h"

// The branch, tag and stash listings and the tracking text of a branch.

namespace {

// A missing target hash equals only another missing one, not an empty text.
bool sameTag(const TagEntry &a, const TagEntry &b)
{
    return a.name == b.name && a.hash == b.hash && a.targetHash == b.targetHash;
}

// Used for a branch's upstream and for a tracking text read alone. An upstream that is gone leaves
// nothing to count against, so both counts must be zero.
void checkTrack(const GitOutputParser::UpstreamTrack &track)
{
    FUZZ_CHECK(track.ahead >= 0 && track.behind >= 0);
    FUZZ_CHECK(!track.isGone || (track.ahead == 0 && track.behind == 0));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = Fuzz::decoded(data, size);

    const QList<BranchEntry> branches = GitOutputParser::parseBranches(output);
    FUZZ_CHECK(GitOutputParser::parseBranches(output) == branches);
    for (const BranchEntry &branch : branches) {
        // Holds both ways: "refs/remotes/origin/main" must be remote, and "refs/heads/origin/main"
        // must not be.
        FUZZ_CHECK(branch.isRemote == branch.fullRefName.startsWith(u"refs/remotes/"));
        if (branch.upstream) {
            FUZZ_CHECK(!branch.upstream->name.isEmpty());
            checkTrack({branch.upstream->ahead, branch.upstream->behind, branch.upstream->isGone});
        }
        if (branch.lastCommitDate)
            FUZZ_CHECK(branch.lastCommitDate->isValid() && branch.lastCommitDate->timeSpec() == Qt::UTC);
        // A missing value has to be an empty optional, never an empty text, so callers need only
        // one test.
        FUZZ_CHECK(!branch.worktreePath || !branch.worktreePath->isEmpty());
        FUZZ_CHECK(!branch.lastCommitSubject || !branch.lastCommitSubject->isEmpty());
    }

    const GitOutputParser::UpstreamTrack track = GitOutputParser::parseUpstreamTrack(output);
    FUZZ_CHECK(GitOutputParser::parseUpstreamTrack(output) == track);
    checkTrack(track);

    const QList<TagEntry> tags = GitOutputParser::parseTags(output);
    const QList<TagEntry> tagsAgain = GitOutputParser::parseTags(output);
    FUZZ_CHECK(tags.size() == tagsAgain.size());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        FUZZ_CHECK(sameTag(tags[i], tagsAgain[i]));
        FUZZ_CHECK(!tags[i].targetHash || !tags[i].targetHash->isEmpty());
    }

    const QList<StashEntry> stashes = GitOutputParser::parseStashList(output);
    FUZZ_CHECK(GitOutputParser::parseStashList(output) == stashes);
    for (const StashEntry &stash : stashes) {
        FUZZ_CHECK(stash.index >= 0);
        FUZZ_CHECK(stash.date.isValid() && stash.date.timeSpec() == Qt::UTC);
        // The list reader must leave this flag unset, whatever the text says.
        FUZZ_CHECK(!stash.includesIndex);
    }
    return 0;
}
