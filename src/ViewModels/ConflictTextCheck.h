#pragma once

#include "Models/ConflictEntry.h"
#include "Models/RepoEntry.h"
#include "ViewModels/ConflictText.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class GitServiceProtocol;

// Which conflicts of the changes pane the merge editor refuses for good: a stage that is binary
// or not UTF-8, a working-tree file that is binary or no plain file. What it learns is kept: a
// blob's verdict by its hash (a blob never changes), a working-tree file's by its stamp. So a
// check reads only what is new: the blobs of all new conflicts in one git run, and only the
// working-tree files written since the last look, off the GUI thread and piece by piece, so that
// no blob or file is ever held whole. GUI thread.
class ConflictTextCheck final : public QObject
{
    Q_OBJECT

public:
    ConflictTextCheck(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QObject *parent = nullptr);
    ~ConflictTextCheck() override;

    // Checks the conflicts of one status refresh and ends once they are checked. Checks may
    // overlap: a newer one waits for the blobs an older one is reading rather than reading them
    // again, and every check's findings are kept. The paths are published unless a newer check
    // has published already.
    QCoro::Task<> check(QList<ConflictEntry> conflicts);

    // The paths of the conflicts the editor refuses for good, as last published.
    const QSet<QString> &notText() const { return m_notText; }
    // The latest check has not ended: notText() may still lack some of its conflicts.
    bool isChecking() const { return m_ended != m_started; }

Q_SIGNALS:
    void notTextChanged();
    // The latest check ended, whatever it found (also when it could not read).
    void checked();

private:
    // One git run over blobs no check knew when it started.
    struct BlobRead
    {
        QSet<QString> hashes;
        QFuture<QHash<QString, bool>> verdicts;
    };

    // Learns the verdicts of the conflicts' blobs that are not known yet.
    QCoro::Task<> learnBlobs(QList<ConflictEntry> conflicts);
    // Some stage is known to be binary or not UTF-8. A blob whose read failed is not known to be
    // anything: the editor says why when it is opened.
    bool hasBlobNotText(const ConflictEntry &conflict) const;
    void publish(QSet<QString> paths);
    void end(quint64 number);

    const std::shared_ptr<GitServiceProtocol> m_service;
    const RepoEntry m_repo;
    // Whether a blob is text the editor can edit, by hash.
    QHash<QString, bool> m_blobIsText;
    QList<std::shared_ptr<BlobRead>> m_blobReads;
    // The last look at each conflict's working-tree file that holds for its stamp.
    QHash<QString, ConflictText::WorkingTreeLook> m_files;
    quint64 m_started = 0;
    quint64 m_published = 0;
    quint64 m_ended = 0;
    QSet<QString> m_notText;
};
