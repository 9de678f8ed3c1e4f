#pragma once

#include "support/ScriptFolder.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A program of a local remote (git's receive-pack or upload-pack) that waits for a go file before
// it answers, so that a test decides when a push or a fetch reaches the remote. Set its path as
// remote.<name>.receivepack or remote.<name>.uploadpack. A program still waiting when the object
// goes ends with an error, as its folder is gone.
class LateRemoteProgram
{
public:
    // `command`: "receive-pack" or "upload-pack".
    explicit LateRemoteProgram(const QString &command);

    QString path() const { return m_path; }
    // A git has started the program, which waits now (or has been let go).
    bool started() const;
    // Lets the waiting program, and every later one, answer.
    void answer() const;

private:
    QTemporaryDir m_dir;
    ScriptFolder m_scripts;
    QString m_path;
};
