#include "Services/NativeGitConfigService.h"

#include "Models/GitServiceError.h"
#include "Parsing/TokenReaders.h"
#include "Services/GitThreadPool.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

using TokenReaders::isLineBreak;

NativeGitConfigService::NativeGitConfigService(std::shared_ptr<GitExecutorProtocol> executor)
    : m_executor(std::move(executor))
{
}

QString NativeGitConfigService::directory(const std::optional<RepoEntry> &repo)
{
    // Not the process's current folder: once that folder is deleted git cannot start in it, and
    // every read would fail as "not set" (the settings would then remove the user's name and
    // e-mail on their next Apply). A global read gives the same answer from anywhere.
    return repo ? repo->path : u"/"_s;
}

QString NativeGitConfigService::trimLineBreaks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBreak(text.at(begin)))
        ++begin;
    while (end > begin && isLineBreak(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

QFuture<std::optional<QString>> NativeGitConfigService::get(const QString &key, GitConfigScope scope,
                                                            const std::optional<RepoEntry> &repo)
{
    const QStringList args{u"config"_s, gitConfigScopeFlag(scope), key};
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, args, dir = directory(repo)]()
                                                  -> std::optional<QString> {
        QString output;
        try {
            output = exec->run(args, dir);
        } catch (const GitServiceError &error) {
            // git exits 1 for a key that is not set; anything else is a real failure.
            if (error.kind() != GitServiceError::Kind::commandFailed)
                throw;
            return std::nullopt;
        }
        const QString value = trimLineBreaks(output);
        if (value.isEmpty())
            return std::nullopt;
        return value;
    });
}

QFuture<void> NativeGitConfigService::set(const QString &key, const QString &value,
                                          GitConfigScope scope, const std::optional<RepoEntry> &repo)
{
    const QStringList args{u"config"_s, gitConfigScopeFlag(scope), key, value};
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, args, dir = directory(repo)] {
        exec->run(args, dir);
    });
}

QFuture<void> NativeGitConfigService::unset(const QString &key, GitConfigScope scope,
                                            const std::optional<RepoEntry> &repo)
{
    const QStringList args{u"config"_s, gitConfigScopeFlag(scope), u"--unset"_s, key};
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, args, dir = directory(repo)] {
        exec->run(args, dir);
    });
}
