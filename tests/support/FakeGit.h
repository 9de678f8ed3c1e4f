#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <map>

// A stand-in for the git executable: a /bin/sh script in a private temporary folder that records
// how it was started (arguments, chosen variables, working directory, standard input) and then
// answers as told. Apart from /usr/bin/readlink by its full path it uses shell built-ins only, so
// it works whatever PATH it is given.
class FakeGit
{
public:
    struct Behaviour
    {
        QByteArray out{};       // written to standard output
        QByteArray err{};       // written to standard error (before each piece of output)
        int exitCode = 0;
        int repeat = 1;         // how many times err and out are written; negative: forever
        bool killsItself = false; // ends by SIGKILL after writing
        bool answersVersion = true; // the single argument "--version" prints a version, exit 0
        // A named pipe (see ProcessGate) on which the child waits for a line before answering,
        // so a test decides when it goes on. TOVIK_FAKE_GIT_GATE in the child's environment
        // replaces it, which gives each run of one executor a gate of its own.
        QString gate{};
        QStringList variables = defaultVariables();
        // With a program here, the answer above is given only to runs whose arguments, joined
        // by spaces, contain `onlyWhen`; every other run becomes that program (a real git) with
        // the same arguments. A fault can so be put on one call of an operation.
        QString passThrough{};
        QByteArray onlyWhen{};
    };

    struct Invocation
    {
        QStringList args;
        // Every recorded variable: its value, or "<unset>".
        std::map<QString, QString> environment;
        QString workingDirectory;
        QString standardInput; // what the child's fd 0 points to
    };

    static QStringList defaultVariables();
    static constexpr auto versionLine = "git version 2.39.5.fake";

    FakeGit();
    explicit FakeGit(const Behaviour &behaviour);

    // The executable script.
    QString path() const;
    // Rewrites the script.
    void setBehaviour(const Behaviour &behaviour);

    // The last start, and how many starts there were.
    Invocation lastInvocation() const;
    int invocationCount() const;

    // Writes an executable file (mode 0700).
    static void writeExecutable(const QString &path, const QByteArray &content);

private:
    QTemporaryDir m_dir;
};
