#pragma once

#include "Services/GitBinaryProberProtocol.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Answers probes from a table of path -> version; a path not in the table is no git. Answers on
// the git thread pool, as the real prober does, and records the paths in the order asked. Safe to
// use from any thread; an answer still running when the fake goes away touches nothing freed.
class FakeGitBinaryProber : public GitBinaryProberProtocol
{
public:
    FakeGitBinaryProber();

    void setVersion(const QString &path, const QString &version);
    // Runs on the pool thread before a probe is answered, outside the lock: a test may block
    // there to hold the probe.
    void setOnProbe(std::function<void(const QString &path)> hook);

    QStringList probedPaths() const;

    QFuture<std::optional<QString>> probe(const QString &path) override;

private:
    struct State
    {
        std::mutex mutex;
        QHash<QString, QString> versions;
        std::function<void(const QString &)> onProbe;
        QStringList probed;
    };

    std::shared_ptr<State> m_state;
};
