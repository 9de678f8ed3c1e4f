/*
 * Runs each check in two stages: git's verdicts on the conflicts' blobs first, then a look, on a
 * pool thread, at the working-tree files of the conflicts no blob has settled. The refused paths
 * gathered from both are published as one set. Every check takes its number from m_started, and
 * comparing it with m_published and m_started keeps overlapping checks in order. The members are
 * touched on the GUI thread only, but they can change during any co_await, and the object itself
 * can go, so a QPointer is tested after each wait.
 */
#include "ViewModels/ConflictTextCheck.h"

#include "Services/GitServiceProtocol.h"
#include "Services/GitThreadPool.h"
#include "ViewModels/ServiceAnswer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// Carries copies to the worker thread, which therefore never reaches into m_files.
struct FileQuestion
{
    QString path;
    std::optional<ConflictText::WorkingTreeLook> known;
};

// Runs on the pool thread. It gives one look per question, in the same order: check() pairs them
// by index.
QList<ConflictText::WorkingTreeLook> lookAtFiles(const QString &repoPath, const QList<FileQuestion> &questions)
{
    QList<ConflictText::WorkingTreeLook> looks;
    looks.reserve(questions.size());
    for (const FileQuestion &question : questions)
        looks.append(ConflictText::lookAtWorkingTree(repoPath, question.path, question.known));
    return looks;
}

std::array<std::optional<QString>, 3> hashesOf(const ConflictEntry &conflict)
{
    return {conflict.baseHash, conflict.oursHash, conflict.theirsHash};
}

} // namespace

ConflictTextCheck::ConflictTextCheck(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_repo(std::move(repo))
{
}

ConflictTextCheck::~ConflictTextCheck() = default;

QCoro::Task<> ConflictTextCheck::check(QList<ConflictEntry> conflicts)
{
    const quint64 number = ++m_started;
    QPointer self(this);
    co_await learnBlobs(conflicts);
    if (!self)
        co_return;
    QSet<QString> notText;
    QList<FileQuestion> questions;
    // Points into conflicts, which this coroutine holds by value and leaves unchanged, so the
    // pointers outlive the wait below. asked[i] belongs to questions[i].
    QList<const ConflictEntry *> asked;
    for (const ConflictEntry &conflict : std::as_const(conflicts)) {
        // A blob that is not text decides: the file need not be read.
        if (hasBlobNotText(conflict)) {
            notText.insert(conflict.path);
        } else {
            questions.append(FileQuestion{conflict.path, m_files.contains(conflict.path)
                                                             ? std::optional(m_files.value(conflict.path))
                                                             : std::nullopt});
            asked.append(&conflict);
        }
    }
    if (!questions.isEmpty()) {
        QFuture<QList<ConflictText::WorkingTreeLook>> looking =
            QtConcurrent::run(gitThreadPool(), &lookAtFiles, m_repo.path, questions);
        const ServiceAnswer<QList<ConflictText::WorkingTreeLook>> looks = co_await answerOf(looking);
        if (!self)
            co_return;
        // Without a full set of looks nothing is published and the earlier set stands, but the
        // check still ends, or isChecking() would stay true.
        if (!looks.value || looks.value->size() != asked.size()) {
            end(number);
            co_return;
        }
        for (qsizetype i = 0; i < asked.size(); ++i) {
            const ConflictEntry &conflict = *asked[i];
            const ConflictText::WorkingTreeLook &look = looks.value->at(i);
            // Whatever check is current, a look that holds for a stamp is worth keeping.
            if (look.stamp)
                m_files.insert(conflict.path, look);
            else
                m_files.remove(conflict.path);
            // The kind counts here even when the look has no stamp; only keeping it in m_files
            // depends on the stamp.
            if (ConflictText::isNeverText(conflict, look.kind))
                notText.insert(conflict.path);
        }
    }
    // A newer check has published what it found: this one's findings are older.
    if (number < m_published)
        co_return;
    // Say checks 1 and 2 overlap. If 2 publishes first, m_published is 2 and 1 stops above. If 1
    // comes first, it publishes too, but skips the pruning below because m_started is 2: it could
    // drop entries that 2 relies on.
    m_published = number;
    if (number == m_started) {
        // The latest check knows which conflicts are left; what belongs to no other goes.
        QSet<QString> paths;
        QSet<QString> hashes;
        for (const ConflictEntry &conflict : std::as_const(conflicts)) {
            paths.insert(conflict.path);
            for (const std::optional<QString> &hash : hashesOf(conflict))
                if (hash)
                    hashes.insert(*hash);
        }
        m_files.removeIf([&](const auto &entry) { return !paths.contains(entry.key()); });
        m_blobIsText.removeIf([&](const auto &entry) { return !hashes.contains(entry.key()); });
    }
    // Published before the end is signalled, so that a slot on checked() reads the new set.
    publish(std::move(notText));
    end(number);
}

// Sorts the hashes into known, being read and unknown, and starts at most one git run, for the
// unknown. If an older check is reading a and b and this one needs b and c, it asks for c alone
// and waits for both reads.
QCoro::Task<> ConflictTextCheck::learnBlobs(QList<ConflictEntry> conflicts)
{
    QStringList unknown;
    QSet<QString> seen;
    QList<std::shared_ptr<BlobRead>> reads;
    for (const ConflictEntry &conflict : std::as_const(conflicts)) {
        for (const std::optional<QString> &hash : hashesOf(conflict)) {
            if (!hash || m_blobIsText.contains(*hash) || seen.contains(*hash))
                continue;
            seen.insert(*hash);
            // Being read for an older check: its answer serves this one too.
            const auto reading = std::find_if(m_blobReads.cbegin(), m_blobReads.cend(),
                                              [&](const auto &read) { return read->hashes.contains(*hash); });
            if (reading == m_blobReads.cend())
                unknown.append(*hash);
            else if (!reads.contains(*reading))
                reads.append(*reading);
        }
    }
    if (!unknown.isEmpty()) {
        auto read = std::make_shared<BlobRead>();
        read->hashes = QSet<QString>(unknown.cbegin(), unknown.cend());
        read->verdicts = m_service->blobsAreEditableText(m_repo, unknown);
        // Listed before the first wait, so a check that starts meanwhile finds this read and joins
        // it.
        m_blobReads.append(read);
        reads.append(read);
    }
    QPointer self(this);
    for (const std::shared_ptr<BlobRead> &read : std::as_const(reads)) {
        const ServiceAnswer<QHash<QString, bool>> verdicts = co_await answerOf(read->verdicts);
        if (!self)
            co_return;
        // Several checks may wait for the same read; the later ones find it already removed, which
        // does no harm.
        m_blobReads.removeOne(read);
        // A failed read teaches nothing: its blobs are asked for again by the next check.
        if (verdicts.value)
            m_blobIsText.insert(*verdicts.value);
    }
}

bool ConflictTextCheck::hasBlobNotText(const ConflictEntry &conflict) const
{
    for (const std::optional<QString> &hash : hashesOf(conflict)) {
        // A hash without a verdict falls back to true, so it never refuses a conflict.
        if (hash && !m_blobIsText.value(*hash, true))
            return true;
    }
    return false;
}

void ConflictTextCheck::end(quint64 number)
{
    // An older check's end says nothing of the conflicts the pane lists now.
    if (number != m_started)
        return;
    // Set before the signal, so isChecking() is already false in its slots.
    m_ended = number;
    Q_EMIT checked();
}

void ConflictTextCheck::publish(QSet<QString> paths)
{
    if (paths == m_notText)
        return;
    m_notText = std::move(paths);
    Q_EMIT notTextChanged();
}
