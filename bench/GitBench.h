#pragma once

// What the git-layer benchmarks share: the large repository they run on, and git started the
// plainest way (posix_spawn, both pipes drained), which is the floor every run through Tovik is
// compared with.
//
// Benchmarks come in pairs named "<scenario>/tovik" and "<scenario>/git"; scripts/bench prints
// them side by side with their ratio.

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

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

// A child environment built once, with the variables the executor sets for git.
class PlainEnvironment
{
public:
    PlainEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
        for (const QString &entry : environment.toStringList())
            m_strings.push_back(entry.toStdString());
        for (std::string &entry : m_strings)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }

    char **get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char *> m_pointers;
};

// Runs `git -C repo args...` with posix_spawn and returns its standard output; standard error is
// read and dropped. Throws when git cannot start or fails.
inline QByteArray spawnGit(const std::string &git, const QString &repo, const QStringList &args,
                           PlainEnvironment &environment)
{
    std::vector<std::string> strings{git, "-C", repo.toStdString()};
    for (const QString &arg : args)
        strings.push_back(arg.toStdString());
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
    const int spawned = posix_spawn(&pid, git.c_str(), &actions, nullptr, argv.data(), environment.get());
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

} // namespace GitBench
