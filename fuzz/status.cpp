/*
 * Turns the fuzzer's bytes into one string and puts it through the three parsers of status output,
 * checking rules that must hold for any input. Each parse is repeated on the same string, so a
 * result that depends on anything but the input shows up as a difference. The checks look at shape
 * and repeatability, not at whether a path or hash is the right one.
 */
#include "FuzzSupport.h"

#include "Parsing/StatusParser.h"

// Status output of "status --porcelain=v2 -z", and the two status letters alone.

namespace {

bool sameConflict(const ConflictEntry &a, const ConflictEntry &b)
{
    // The id is fresh on every parse; everything else must repeat.
    return a.path == b.path && a.conflictType == b.conflictType && a.baseMode == b.baseMode
        && a.oursMode == b.oursMode && a.theirsMode == b.theirsMode && a.baseHash == b.baseHash
        && a.oursHash == b.oursHash && a.theirsHash == b.theirsHash;
}

// A missing value passes and so does real text; only a present but empty string fails.
bool presentMeansNonEmpty(const std::optional<QString> &value)
{
    return !value || !value->isEmpty();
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

    const StatusResult status = GitOutputParser::parseStatusResult(output);
    FUZZ_CHECK(GitOutputParser::parseStatusResult(output).files == status.files);
    for (const FileChange &change : status.files) {
        FUZZ_CHECK(!change.path.isEmpty());
        FUZZ_CHECK(change.id == change.path);
        FUZZ_CHECK(presentMeansNonEmpty(change.originalPath));
        FUZZ_CHECK(!change.displayStatus);
        // Only an unmerged change may carry the three hashes, and even there each of them may be
        // missing.
        if (std::holds_alternative<FileStatusKind::Unmerged>(change.status)) {
            FUZZ_CHECK(presentMeansNonEmpty(change.baseHash));
            FUZZ_CHECK(presentMeansNonEmpty(change.oursHash));
            FUZZ_CHECK(presentMeansNonEmpty(change.theirsHash));
        } else {
            FUZZ_CHECK(!change.baseHash && !change.oursHash && !change.theirsHash);
        }
    }

    const QList<ConflictEntry> conflicts = GitOutputParser::parseConflictFiles(output);
    const QList<ConflictEntry> again = GitOutputParser::parseConflictFiles(output);
    // The sizes are compared first because the loop uses positions of the first list in the
    // second.
    FUZZ_CHECK(conflicts.size() == again.size());
    for (qsizetype i = 0; i < conflicts.size(); ++i) {
        const ConflictEntry &conflict = conflicts[i];
        FUZZ_CHECK(sameConflict(conflict, again[i]));
        FUZZ_CHECK(!conflict.id.isNull());
        FUZZ_CHECK(conflict.id != again[i].id);
        FUZZ_CHECK(!conflict.path.isEmpty());
        FUZZ_CHECK(presentMeansNonEmpty(conflict.baseHash));
        FUZZ_CHECK(presentMeansNonEmpty(conflict.oursHash));
        FUZZ_CHECK(presentMeansNonEmpty(conflict.theirsHash));
    }

    // The status letters are read from the start of a record.
    for (const QStringView code : {QStringView(output).left(2), QStringView(output).left(3),
                                   QStringView(output)}) {
        // A text shorter than the cut is taken whole, so empty output tries an empty code three
        // times.
        const FileStatusKind kind = GitOutputParser::parseStatusCode(code);
        FUZZ_CHECK(std::holds_alternative<FileStatusKind::Tracked>(kind));
        FUZZ_CHECK(GitOutputParser::parseStatusCode(code) == kind);
    }
    return 0;
}
