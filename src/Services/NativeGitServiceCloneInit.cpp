#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Services/RemoteUrlValidation.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

// Clone and initialise.

namespace {

// Whether anything stands at path. Not following a symbolic link: a dangling one is something,
// not nothing.
bool standsThere(const QString &path)
{
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
    return status.type() != std::filesystem::file_type::not_found;
}

// Makes path a directory with every missing parent when nothing stands there yet. Anything that
// does stand there, even a file, is left for git to accept or refuse.
void createMissingDirectory(const QString &path)
{
    if (standsThere(path))
        return;
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error)
        throw FileSystemError(qt_error_string(error.value()));
}

} // namespace

QFuture<RepoEntry> NativeGitService::createThenOpen(GitOpRunner runner,
                                                    std::shared_ptr<GitExecutorProtocol> executor,
                                                    const QString &path, std::function<void()> create)
{
    // The caller's future is settled by the runner, once the turn that decides it has ended,
    // never by a continuation on the runner's future: Qt 6.4 can run one of those twice.
    auto caller = GitOpRunner::startedPromise<RepoEntry>();
    QFuture<RepoEntry> result = caller->future();
    runner.serializedExecuteThen<void>(
        path,
        [runner, executor, path, create, caller] {
            create();
            // Queued now, it runs once this block has ended, as the path's next operation.
            queueOpen(runner, executor, path, caller);
        },
        [caller](GitOpRunner::Outcome<void> created) {
            if (created.error) {
                caller->setException(created.error);
                caller->finish();
            }
        },
        {}, QFuture<void>(result));
    return result;
}

QFuture<RepoEntry> NativeGitService::cloneRepository(const QString &url, const QString &destination)
{
    // A URL can carry a token (https://user:token@host/r): the line never shows its user-info.
    Log::repo().debug("cloneRepository: %s -> %s", Log::lazy([url] { return removeUserInfo(url); }),
                      destination);
    try {
        validateRemoteURL(url);
    } catch (const GitServiceError &error) {
        return QtFuture::makeExceptionalFuture<RepoEntry>(std::make_exception_ptr(error));
    }

    return createThenOpen(m_opRunner, m_executor, destination, [exec = m_executor, url, destination] {
        const bool existed = standsThere(destination);
        try {
            // Started in "/" since the destination does not exist yet. "--" keeps a destination
            // that begins with "-" a path.
            exec->run({u"clone"_s, u"--"_s, url, destination}, u"/"_s);
        } catch (...) {
            // A clone that failed or was cancelled leaves no half-made folder behind; git removes
            // its own only when it ends by itself.
            if (!existed)
                QDir(destination).removeRecursively();
            throw;
        }
    });
}

QFuture<RepoEntry> NativeGitService::initRepository(const QString &path, const std::optional<QString> &branch)
{
    Log::repo().debug("initRepository: %s", path);
    return createThenOpen(m_opRunner, m_executor, path, [exec = m_executor, path, branch] {
        createMissingDirectory(path);
        QStringList args{u"init"_s};
        // An empty name is passed on, for git to refuse.
        if (branch)
            args.append({u"-b"_s, *branch});
        args.append({u"--"_s, path});
        exec->run(args, path);
    });
}
