/*
 * Reads one input as a history log, as a graph log and as a date. Both logs are parsed twice from
 * decoded text and once from the raw bytes. Repeated parses must agree, and the byte results must
 * equal the text results whenever decoding lost nothing. The remaining checks are rules that a
 * parsed commit has to meet whatever the input was.
 */
#include "FuzzSupport.h"

#include "Parsing/CommitParser.h"
#include "Parsing/GitDate.h"

// The history log, the graph log and the date reader they share.

namespace {

bool sameEntry(const CommitEntry &a, const CommitEntry &b)
{
    return a.hash == b.hash && a.abbreviatedHash == b.abbreviatedHash
        && a.authorName == b.authorName && a.authorEmail == b.authorEmail
        && a.authorDate == b.authorDate && a.subject == b.subject && a.body == b.body
        && a.parentHashes == b.parentHashes && a.refs == b.refs;
}

bool sameGraphCommit(const GraphCommit &a, const GraphCommit &b)
{
    // Author ids are fresh on every parse; their equality leaves them out.
    return a.hash == b.hash && a.abbreviatedHash == b.abbreviatedHash
        && a.parentHashes == b.parentHashes && a.subject == b.subject && a.body == b.body
        && a.authors == b.authors && a.date == b.date && a.refs == b.refs && a.isHead == b.isHead
        && a.fileChanges == b.fileChanges;
}

// An empty list passes, as it must for a root commit, which has no parents.
bool noEmptyItem(const QStringList &items)
{
    for (const QString &item : items)
        if (item.isEmpty())
            return false;
    return true;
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

    const QList<CommitEntry> history = GitOutputParser::parseCommitHistory(output);
    const QList<CommitEntry> historyAgain = GitOutputParser::parseCommitHistory(output);
    // The sizes are compared first because the loop uses one index for both lists.
    FUZZ_CHECK(history.size() == historyAgain.size());
    for (qsizetype i = 0; i < history.size(); ++i) {
        const CommitEntry &entry = history[i];
        FUZZ_CHECK(sameEntry(entry, historyAgain[i]));
        // Leaves room for abbreviated hashes as well as full ones: a SHA-1 hash has 40 digits, a
        // SHA-256 hash 64.
        FUZZ_CHECK(entry.hash.size() >= 7 && entry.hash.size() <= 64);
        FUZZ_CHECK(Fuzz::isHex(entry.hash, false));
        FUZZ_CHECK(entry.authorDate.isValid() && entry.authorDate.timeSpec() == Qt::UTC);
        FUZZ_CHECK(noEmptyItem(entry.parentHashes) && noEmptyItem(entry.refs));
    }

    const QSet<QString> remotes{QStringLiteral("origin"), QStringLiteral("upstream")};
    const QList<GraphCommit> graph = GitOutputParser::parseCommitGraph(output, remotes);
    const QList<GraphCommit> graphAgain = GitOutputParser::parseCommitGraph(output, remotes);
    FUZZ_CHECK(graph.size() == graphAgain.size());
    for (qsizetype i = 0; i < graph.size(); ++i) {
        const GraphCommit &commit = graph[i];
        FUZZ_CHECK(sameGraphCommit(commit, graphAgain[i]));
        // Weaker than the rule for the history: a graph hash has to be there, but is not checked
        // for hex digits or length.
        FUZZ_CHECK(!commit.hash.isEmpty());
        FUZZ_CHECK(commit.date.isValid() && commit.date.timeSpec() == Qt::UTC);
        // The size test has to come first, since front() on an empty list is undefined.
        FUZZ_CHECK(commit.authors.size() == 1 && commit.authors.front().date == commit.date);
        FUZZ_CHECK(noEmptyItem(commit.parentHashes));
        for (const GraphRef &ref : commit.refs) {
            FUZZ_CHECK(!ref.name.isEmpty());
            // Holds in one direction only: a head commit may have no current ref, as with a
            // detached HEAD.
            FUZZ_CHECK(!ref.isCurrent || commit.isHead);
            // The first non-empty part of the name must be a known remote: "origin/main" gives
            // "origin" and passes, while "feature/x" must not be typed as a remote branch.
            if (ref.type == GraphRefType::remoteBranch)
                FUZZ_CHECK(remotes.contains(ref.name.section(u'/', 0, 0, QString::SectionSkipEmpty)));
        }
    }

    // The services hand the logs over as git's bytes. Any bytes parse; where they are valid
    // UTF-8, they read exactly as their decoded text does.
    const QByteArray raw = Fuzz::bytes(data, size);
    const QList<CommitEntry> historyOfBytes = GitOutputParser::parseCommitHistory(QByteArrayView(raw));
    const QList<GraphCommit> graphOfBytes = GitOutputParser::parseCommitGraph(QByteArrayView(raw), remotes);
    // These rules hold even for bytes that are not valid UTF-8, where there is no exact text
    // result to compare with.
    for (const CommitEntry &entry : historyOfBytes)
        FUZZ_CHECK(Fuzz::isHex(entry.hash, false) && entry.authorDate.isValid());
    for (const GraphCommit &commit : graphOfBytes)
        FUZZ_CHECK(!commit.hash.isEmpty() && commit.authors.size() == 1);
    // An invalid byte decodes to U+FFFD, which encodes as three bytes. An input holding the single
    // byte FF therefore comes back different, and the comparison is skipped.
    if (output.toUtf8() == raw) {
        FUZZ_CHECK(historyOfBytes.size() == history.size());
        for (qsizetype i = 0; i < history.size(); ++i)
            FUZZ_CHECK(sameEntry(historyOfBytes[i], history[i]));
        FUZZ_CHECK(graphOfBytes.size() == graph.size());
        for (qsizetype i = 0; i < graph.size(); ++i)
            FUZZ_CHECK(sameGraphCommit(graphOfBytes[i], graph[i]));
    }

    // A date that reads is a real moment in UTC, and reads the same again.
    const std::optional<QDateTime> date = GitOutputParser::dateFormatter().read(output);
    // Input that is no date passes too, since two empty optionals are equal.
    FUZZ_CHECK(GitOutputParser::dateFormatter().read(output) == date);
    if (date)
        FUZZ_CHECK(date->isValid() && date->timeSpec() == Qt::UTC);
    return 0;
}
