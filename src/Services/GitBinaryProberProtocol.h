#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

// Tells whether a file is a git that runs, and which version it reports. Never fails: a path that
// is no working executable gives none.
class GitBinaryProberProtocol
{
public:
    virtual ~GitBinaryProberProtocol() = default;

    virtual QFuture<std::optional<QString>> probe(const QString &path) = 0;
};
