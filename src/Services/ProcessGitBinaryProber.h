#pragma once

#include "Services/GitBinaryProberProtocol.h"

#include <chrono>

// Probes by running the file with "--version" on the git thread pool. Keeps no state and no
// cache, so every probe runs the file again.
class ProcessGitBinaryProber final : public GitBinaryProberProtocol
{
public:
    // A file that never ends is killed after `timeout` and counts as no git.
    explicit ProcessGitBinaryProber(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    QFuture<std::optional<QString>> probe(const QString &path) override;

    // The blocking probe that probe() runs on the pool. Nothing is started unless the path is an
    // executable file; the run must exit with status 0 and print git's own "git version" line, in
    // UTF-8.
    static std::optional<QString> probeNow(const QString &path, std::chrono::milliseconds timeout);

    // The output begins, after white space, with "git version".
    static bool isGitVersionOutput(const QString &output);

    // The last space-separated word of "--version" output: "git version 2.39.2\n" gives "2.39.2".
    static QString parseGitVersion(const QString &output);

private:
    const std::chrono::milliseconds m_timeout;
};
