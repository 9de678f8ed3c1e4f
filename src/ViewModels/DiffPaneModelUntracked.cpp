#include "ViewModels/DiffPaneModel.h"

#include "Models/CodeDiffContent.h"
#include "Support/RegularFile.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/WorkspaceViewModel.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QThreadPool>

using namespace Qt::StringLiterals;

// An untracked file has no diff of git's: the pane shows what git would add, read from the
// working tree on a worker.

QCoro::Task<> DiffPaneModel::loadUntracked(LoadResults results, LoadKind kind, quint64 generation, RepoEntry repo,
                                            QString path)
{
    QPointer self(this);
    if (results.inspection && results.inspection->metadata.linkTarget) {
        // A link is what git would add: the path it holds, never what it points to.
        results.diff = untrackedLinkDiff(path, *results.inspection->metadata.linkTarget);
        applyResults(std::move(results), kind);
        co_return;
    }
    const FileOpenPolicy policy = results.inspection ? results.inspection->policy : FileOpenPolicy::text;
    switch (policy) {
    case FileOpenPolicy::text: {
        const QStringConverter::Encoding encoding =
            results.inspection && results.inspection->metadata.encoding ? *results.inspection->metadata.encoding
                                                                         : QStringConverter::Utf8;
        QFuture<QString> reading = QtConcurrent::run(QThreadPool::globalInstance(), &DiffPaneModel::readUntrackedText,
                                                     CodeDiffRouting::fullPath(repo.path, path), encoding);
        ServiceAnswer<QString> text = co_await answerOf(reading);
        // A newer load started while this one read: its results are the ones that count.
        if (!self || generation != m_loadGeneration)
            co_return;
        text.rethrow();
        results.untracked = std::move(text.value).value_or(QString());
        break;
    }
    case FileOpenPolicy::largeText:
        results.diff = untrackedDiff(path, false);
        break;
    case FileOpenPolicy::image:
    case FileOpenPolicy::unsupported:
        results.diff = untrackedDiff(path, true);
        break;
    case FileOpenPolicy::directory:
        // The folder view lists the inspection's entries.
        break;
    }
    applyResults(std::move(results), kind);
}

void DiffPaneModel::showLargeFileAnyway()
{
    // Beyond what any view reads: the notice says so, and nothing is read.
    if (CodeDiffRouting::isBeyondDisplayLimit(m_fileInspection))
        return;
    setForceLargeFile(true);
    // An untracked file has no diff whose hunks could be shown: its lines are read as a small
    // one's are, on a worker.
    const std::optional<FileChange> &file = m_workspace->selectedDiffFile();
    const std::optional<RepoEntry> &repo = m_diff->repo();
    if (!file || !repo || !std::holds_alternative<FileStatusKind::Untracked>(file->status) || m_untrackedContent
        || m_readingUntracked || !m_fileInspection || m_fileInspection->policy != FileOpenPolicy::largeText)
        return;
    const QStringConverter::Encoding encoding = m_fileInspection->metadata.encoding.value_or(QStringConverter::Utf8);
    readLargeUntracked(m_loadGeneration, CodeDiffRouting::fullPath(repo->path, file->path), encoding);
}

QCoro::Task<> DiffPaneModel::readLargeUntracked(quint64 generation, QString fullPath,
                                                QStringConverter::Encoding encoding)
{
    QPointer self(this);
    m_readingUntracked = true;
    Q_EMIT loadResultChanged();
    QFuture<QString> reading =
        QtConcurrent::run(QThreadPool::globalInstance(), &DiffPaneModel::readUntrackedText, fullPath, encoding);
    ServiceAnswer<QString> text = co_await answerOf(reading);
    // A newer load cleared the flag and owns the results.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_readingUntracked = false;
    m_untrackedContent = std::move(text.value).value_or(unreadablePlaceholder());
    Q_EMIT loadResultChanged();
}

DiffResult DiffPaneModel::untrackedDiff(const QString &path, bool isBinary)
{
    FileDiff file;
    file.id = QUuid::createUuid();
    file.newPath = path;
    file.status = DiffStatus::added;
    file.isBinary = isBinary;
    DiffResult result;
    result.id = QUuid::createUuid();
    result.files.append(std::move(file));
    return result;
}

DiffResult DiffPaneModel::untrackedLinkDiff(const QString &path, const QString &target)
{
    DiffResult result = untrackedDiff(path, false);
    FileDiff &file = result.files.first();
    DiffLine line{QUuid::createUuid(), DiffLineType::addition, target, std::nullopt, 1};
    // git stores the path without a line end, and says so.
    DiffLine noNewline{QUuid::createUuid(), DiffLineType::noNewlineAtEnd, u"\\ No newline at end of file"_s,
                       std::nullopt, std::nullopt};
    file.hunks.append(DiffHunk{QUuid::createUuid(), 0, 0, 1, 1, std::nullopt, {line, noNewline}});
    file.additions = 1;
    return result;
}

QString DiffPaneModel::unreadablePlaceholder() { return u"(binary or unreadable file)"_s; }

QString DiffPaneModel::readUntrackedText(const QString &fullPath, QStringConverter::Encoding encoding)
{
    // A link read here (it became one since the inspection) shows the path it holds.
    const std::optional<QByteArray> bytes = readWorkingTreeContent(fullPath);
    if (!bytes)
        return unreadablePlaceholder();
    // Stateless: a sequence cut off at the end counts as an error rather than being dropped.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return unreadablePlaceholder();
    return text;
}
