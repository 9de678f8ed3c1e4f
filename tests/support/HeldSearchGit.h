#pragma once

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "support/ScriptFolder.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <vector>

// A git service over a git that never answers the runs whose arguments contain a marker (a
// search for it): each such run notes its arguments and waits as a sleeper does (Sleepers.h).
// Every other run is the real git. The held runs still alive are killed with the object.
class HeldSearchGit
{
public:
    explicit HeldSearchGit(const QByteArray &marker = "needle");
    ~HeldSearchGit();
    HeldSearchGit(const HeldSearchGit &) = delete;
    HeldSearchGit &operator=(const HeldSearchGit &) = delete;

    const std::shared_ptr<NativeGitService> &service() const { return m_service; }
    // The arguments of every held run so far, in the order they started.
    QStringList heldRuns() const;
    // The process ids of the held runs (each script's and its sleep's).
    std::vector<pid_t> heldIds() const;
    // How many of those still run.
    std::size_t aliveCount() const;

private:
    QTemporaryDir m_folder;
    ScriptFolder m_scripts;
    Preferences m_preferences;
    std::shared_ptr<NativeGitService> m_service;
};
