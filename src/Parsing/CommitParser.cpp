#include "Parsing/CommitParser.h"

#include "Parsing/GitDate.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace GitOutputParser {

namespace {

constexpr qsizetype historyFieldCount = 14;
constexpr qsizetype graphFieldCount = 9;

using TokenReaders::isBlank;

template <class Predicate>
QStringView trimmed(QStringView text, Predicate drop)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isHexHash(QStringView text)
{
    if (text.size() < 7 || text.size() > 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

// The records of a log run with one of the formats above, each as its fields without their
// marks, in output order. A record holds at least one field.
QList<QList<QStringView>> records(QStringView output)
{
    QList<QList<QStringView>> result;
    QList<QStringView> fields;
    for (const QStringView piece : output.split(QChar(0x00))) {
        if (piece.startsWith(u'.')) {
            fields.append(piece.sliced(1));
        } else if (!fields.isEmpty()) {
            result.append(std::move(fields));
            fields = {};
        }
    }
    if (!fields.isEmpty())
        result.append(std::move(fields));
    return result;
}

QDateTime readDate(QStringView text)
{
    return dateFormatter().read(text).value_or(GitDate::distantPast());
}

QStringList parents(QStringView field)
{
    QStringList hashes;
    for (const QStringView hash : field.split(u' ', Qt::SkipEmptyParts))
        hashes.append(hash.toString());
    return hashes;
}

// The first part of a decoration cut once at "/" with empty parts left out ("a//b" gives "a" and
// "/b", "/main" and "origin/" give one part), or nothing when the cut leaves a single part.
std::optional<QStringView> firstOfTwoParts(QStringView piece)
{
    qsizetype start = 0;
    while (start < piece.size() && piece[start] == u'/')
        ++start;
    const qsizetype slash = piece.indexOf(u'/', start);
    if (slash < 0 || slash + 1 >= piece.size())
        return std::nullopt;
    return piece.sliced(start, slash - start);
}

void addDecorations(GraphCommit &commit, QStringView field, const QSet<QString> &remoteNames)
{
    if (field.isEmpty())
        return;
    for (const QStringView rawPiece : field.split(u", "_s)) {
        const QStringView piece = trimmed(rawPiece, isBlank);
        if (piece.startsWith(u"HEAD -> ")) {
            commit.refs.append({piece.sliced(8).toString(), GraphRefType::localBranch, true});
            commit.isHead = true;
        } else if (piece == u"HEAD") {
            // A detached HEAD names the commit but no branch.
            commit.isHead = true;
        } else if (piece.startsWith(u"tag: ")) {
            commit.refs.append({piece.sliced(5).toString(), GraphRefType::tag, false});
        } else if (!piece.isEmpty()) {
            const std::optional<QStringView> remote = firstOfTwoParts(piece);
            const bool isRemote = remote && remoteNames.contains(remote->toString());
            commit.refs.append({piece.toString(),
                                isRemote ? GraphRefType::remoteBranch : GraphRefType::localBranch,
                                false});
        }
    }
}

// A long history has a few hundred authors for a hundred thousand commits: their names and
// addresses are made once and shared by every record that repeats them.
class SharedTexts
{
public:
    QString get(QStringView text)
    {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            return *found;
        QString made = text.toString();
        // The key views the output being parsed, which outlives this object.
        m_texts.insert(text, made);
        return made;
    }

private:
    QHash<QStringView, QString> m_texts;
};

} // namespace

QList<CommitEntry> parseCommitHistory(const QString &output)
{
    Log::parser().debug("parseCommitHistory: %ld chars", output.size());
    if (output.isEmpty())
        return {};

    QList<CommitEntry> entries;
    SharedTexts people;
    for (const QList<QStringView> &fields : records(output)) {
        if (fields.size() < historyFieldCount || !isHexHash(fields[0]))
            continue;

        CommitEntry entry;
        entry.hash = fields[0].toString();
        entry.abbreviatedHash = fields[1].toString();
        entry.authorName = people.get(fields[3]);
        entry.authorEmail = people.get(fields[4]);
        entry.authorDate = readDate(fields[5]);
        entry.subject = fields[9].toString();
        entry.body = fields[10].toString();
        entry.parentHashes = parents(fields[2]);
        for (const QStringView ref : fields[11].split(u", "_s, Qt::SkipEmptyParts))
            entry.refs.append(ref.toString());
        entries.append(std::move(entry));
    }

    Log::parser().debug("parseCommitHistory: %ld commits", entries.size());
    return entries;
}

QList<GraphCommit> parseCommitGraph(const QString &output, const QSet<QString> &remoteNames)
{
    Log::parser().debug("parseCommitGraph: %ld chars", output.size());
    if (output.isEmpty())
        return {};

    QList<GraphCommit> commits;
    SharedTexts people;
    for (const QList<QStringView> &fields : records(output)) {
        if (fields.size() < graphFieldCount || fields[0].isEmpty())
            continue;

        GraphCommit commit;
        commit.hash = fields[0].toString();
        commit.abbreviatedHash = fields[1].toString();
        commit.parentHashes = parents(fields[2]);
        commit.date = readDate(fields[5]);
        CommitAuthor author;
        author.name = people.get(fields[3]);
        author.email = people.get(fields[4]);
        author.date = commit.date;
        commit.authors = {std::move(author)};
        commit.subject = fields[6].toString();
        commit.body = fields[7].toString();
        addDecorations(commit, fields[8], remoteNames);
        commits.append(std::move(commit));
    }

    Log::parser().debug("parseCommitGraph: %ld commits", commits.size());
    return commits;
}

} // namespace GitOutputParser
