#pragma once

// Watches the folders of one open repository. The tab that owns it stops it when the tab closes;
// afterwards no callback comes.
class FileSystemWatcher
{
public:
    virtual ~FileSystemWatcher() = default;
    FileSystemWatcher(const FileSystemWatcher &) = delete;
    FileSystemWatcher &operator=(const FileSystemWatcher &) = delete;

    // Synchronous: once it returns, no callback runs or follows. Stopping twice is harmless.
    virtual void stop();

protected:
    // An inert watcher, for doubles.
    FileSystemWatcher() = default;
};
