/*
 * Splits git's listings into lines and then into NUL-separated fields, and builds one entry from
 * each record that has enough fields. The three list parsers share forEachRecord and differ in the
 * visitor they pass, which checks the field count before it indexes. Fields are views into the
 * caller's output, so a visitor copies the text an entry keeps. Branch records also send their
 * tracking text through parseUpstreamTrack, while stash records get their index from the selector
 * and their branch from the reflog subject.
 */
#include "Parsing/RefListParser.h"

#include "Parsing/GitDate.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"
#include "Support/TextScanning.h"

using namespace Qt::StringLiterals;

namespace GitOutputParser {

namespace {

// The eleventh, the push remote, may be missing.
constexpr qsizetype branchFieldCount = 10;
// A tag record has nine fields; a line that continues a signature has fewer.
constexpr qsizetype tagFieldCount = 9;
constexpr qsizetype stashFieldCount = 5;

// Counting the characters of a large output is skipped unless the line is written.
void logCharacterCount(const char *formatText, QStringView text)
{
    const Log::Logger &log = Log::parser();
    if (log.isEnabled(Log::Level::debug))
        log.debug(formatText, graphemeCount(text));
}

std::optional<QString> unlessEmpty(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toString();
}

// The lines of an output that hold something, each split at its NULs.
template <class Visit>
void forEachRecord(const QString &output, Visit visit)
{
    // The line feed that ends an output leaves a last empty piece, which the check below drops.
    for (const QStringView line : QStringView(output).split(u'\n')) {
        if (!line.isEmpty())
            visit(line.split(QChar(0x00)));
    }
}

// The branch a stash was made on, from its reflog subject: "WIP on main: ..." or "On main: ...".
std::optional<QString> stashBranch(QStringView subject)
{
    QStringView rest;
    if (subject.startsWith(u"WIP on "))
        rest = subject.sliced(7);
    else if (subject.startsWith(u"On "))
        rest = subject.sliced(3);
    else
        return std::nullopt;
    // A ref name can hold neither a colon nor a space, so the first ": " ends it even when the
    // message has another: "On main: fix: typo" gives "main".
    const qsizetype colon = rest.indexOf(u": ");
    if (colon < 0)
        return std::nullopt;
    return rest.first(colon).toString();
}

// N of "stash@{N}"; 0 when the braces hold no whole number.
qint64 stashIndex(QStringView selector)
{
    const qsizetype open = selector.indexOf(u'{');
    const qsizetype close = selector.indexOf(u'}');
    // Missing, empty or reversed braces stop here, so the slice below has at least one character.
    // In "stash@{12}" the braces stand at 6 and 9, and the slice takes 2 characters from 7.
    if (open < 0 || close <= open + 1)
        return 0;
    return TokenReaders::count(selector.sliced(open + 1, close - open - 1)).value_or(0);
}

} // namespace

QList<BranchEntry> parseBranches(const QString &output)
{
    logCharacterCount("parseBranches: %ld chars", output);
    if (output.isEmpty())
        return {};

    QList<BranchEntry> branches;
    forEachRecord(output, [&branches](const QList<QStringView> &fields) {
        // The NUL after the last field leaves one more, empty one, which is not read.
        if (fields.size() < branchFieldCount)
            return;
        BranchEntry branch;
        branch.name = fields[0].toString();
        branch.fullRefName = fields[1].toString();
        branch.hash = fields[2].toString();
        branch.isCurrent = fields[3] == u"*";
        // Told from the full ref name, since the first field has lost its namespace.
        branch.isRemote = fields[1].startsWith(u"refs/remotes/");
        branch.lastCommitDate = dateFormatter().read(fields[9]);
        if (!fields[4].isEmpty()) {
            const UpstreamTrack track = parseUpstreamTrack(fields[6]);
            branch.upstream = UpstreamInfo{fields[4].toString(), fields[5].toString(), track.ahead,
                                           track.behind, track.isGone, std::nullopt};
        }
        branch.worktreePath = unlessEmpty(fields[7]);
        branch.lastCommitSubject = unlessEmpty(fields[8]);
        // Ten fields each ended by a NUL split into eleven pieces, the last one empty, so such a
        // record passes this test and still gets no push remote.
        if (fields.size() > branchFieldCount)
            branch.pushRemote = unlessEmpty(fields[branchFieldCount]);
        branches.append(std::move(branch));
    });

    Log::parser().debug("parseBranches: %ld branches", branches.size());
    return branches;
}

UpstreamTrack parseUpstreamTrack(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBracket = [](QChar c) { return c == u'[' || c == u']'; };
    while (begin < end && isBracket(text[begin]))
        ++begin;
    // Bounded by begin, so a text of brackets alone ends up empty instead of crossing over.
    while (end > begin && isBracket(text[end - 1]))
        --end;
    const QStringView track = text.sliced(begin, end - begin);

    UpstreamTrack result;
    if (track == u"gone") {
        result.isGone = true;
        return result;
    }
    if (track.isEmpty())
        return result;
    // "ahead 3, behind 2" gives two parts, cut after 6 and 7 characters to leave "3" and "2"; a
    // side that is not named keeps its 0.
    for (const QStringView part : track.split(u", ")) {
        if (part.startsWith(u"ahead "))
            result.ahead = TokenReaders::count(part.sliced(6)).value_or(0);
        else if (part.startsWith(u"behind "))
            result.behind = TokenReaders::count(part.sliced(7)).value_or(0);
    }
    return result;
}

QList<TagEntry> parseTags(const QString &output)
{
    logCharacterCount("parseTags: %ld chars", output);
    if (output.isEmpty())
        return {};

    QList<TagEntry> tags;
    forEachRecord(output, [&tags](const QList<QStringView> &fields) {
        // A signed tag's first line holds eight NULs and so just reaches nine pieces, the last
        // being the start of the signature. The line that closes the signature has one NUL, gives
        // two pieces and is dropped.
        if (fields.size() < tagFieldCount)
            return;
        tags.append(TagEntry{fields[0].toString(), fields[1].toString(), unlessEmpty(fields[2])});
    });

    Log::parser().debug("parseTags: %ld tags", tags.size());
    return tags;
}

QList<StashEntry> parseStashList(const QString &output)
{
    logCharacterCount("parseStashList: %ld chars", output);
    if (output.isEmpty())
        return {};

    QList<StashEntry> stashes;
    forEachRecord(output, [&stashes](const QList<QStringView> &fields) {
        if (fields.size() < stashFieldCount)
            return;
        // Skipping empty parts makes an empty field an empty list, which the baseHash test relies
        // on.
        const QList<QStringView> parents = fields[2].split(u' ', Qt::SkipEmptyParts);
        StashEntry stash;
        stash.index = stashIndex(fields[0]);
        stash.hash = fields[1].toString();
        stash.message = fields[3].toString();
        stash.branchName = stashBranch(fields[3]);
        stash.baseHash = parents.isEmpty() ? QString() : parents.first().toString();
        stash.date = dateFormatter().read(fields[4]).value_or(GitDate::distantPast());
        // The third parent holds the untracked files.
        stash.includesUntracked = parents.size() > 2;
        stash.includesIndex = false;
        stashes.append(std::move(stash));
    });

    Log::parser().debug("parseStashList: %ld stashes", stashes.size());
    return stashes;
}

} // namespace GitOutputParser
