#pragma once

// What the git-layer benchmarks share: the large repository they run on, and git started the
// plainest way, which is the floor every run through Tovik is compared with.
//
// Benchmarks come in pairs named "<scenario>/tovik" and "<scenario>/git"; scripts/bench prints
// them side by side with their ratio.

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace GitBench {

// The repository made by scripts/make-big-repo, named by TOVIK_BIG_REPO; empty when unset.
inline QString bigRepo()
{
    return qEnvironmentVariable("TOVIK_BIG_REPO");
}

// Skips the benchmark when there is no large repository; returns whether it may run.
inline bool needsBigRepo(benchmark::State &state)
{
    if (!bigRepo().isEmpty())
        return true;
    state.SkipWithError("TOVIK_BIG_REPO is not set (scripts/make-big-repo makes one)");
    return false;
}

// git as the program starts it (the executable, environment, "-C <repo>" and "-c" settings that
// SubprocessExecutor chooses) but spawned the plainest way: posix_spawn, both pipes drained.
// Anything less would time another command: a plain `git status` takes index.lock and rewrites
// the index, which the program's never does.
class PlainGit
{
public:
    // The choices of an executor that has no git program set in the preferences, as the
    // program's on a fresh start.
    PlainGit()
    {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
        SubprocessExecutor executor(preferences);
        take(executor);
    }

    explicit PlainGit(SubprocessExecutor &executor) { take(executor); }

    PlainGit(const PlainGit &) = delete;
    PlainGit &operator=(const PlainGit &) = delete;

    const std::string &program() const { return m_program; }
    // "NAME=value" each.
    const std::vector<std::string> &environment() const { return m_environment; }
    // The whole command line, the program first.
    std::vector<std::string> command(const QString &repo, const QStringList &args) const
    {
        std::vector<std::string> strings{m_program};
        for (const QString &arg : SubprocessExecutor::commandArguments(repo, args))
            strings.push_back(arg.toStdString());
        return strings;
    }

    // Runs git in `repo` and returns its standard output; standard error is read and dropped.
    // Throws when git cannot start or fails.
    QByteArray run(const QString &repo, const QStringList &args)
    {
        std::vector<std::string> strings = command(repo, args);
        std::vector<char *> argv;
        for (std::string &s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);

        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(),
                                        m_environmentPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        if (spawned != 0) {
            close(out[0]);
            close(err[0]);
            throw std::runtime_error("posix_spawn failed");
        }

        QByteArray output;
        char buffer[65536];
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0)
                continue;
            for (pollfd &fd : fds) {
                if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(fd.fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (fd.fd == out[0])
                        output.append(buffer, n);
                } else {
                    close(fd.fd);
                    fd.fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("git " + args.join(QLatin1Char(' ')).toStdString() + " failed");
        return output;
    }

private:
    void take(SubprocessExecutor &executor)
    {
        m_program = executor.gitPath().toStdString();
        for (const QString &entry : executor.gitEnvironment().toStringList())
            m_environment.push_back(entry.toStdString());
        for (std::string &entry : m_environment)
            m_environmentPointers.push_back(entry.data());
        m_environmentPointers.push_back(nullptr);
    }

    std::string m_program;
    std::vector<std::string> m_environment;
    std::vector<char *> m_environmentPointers;
};

} // namespace GitBench
