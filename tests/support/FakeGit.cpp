/*
 * Writes a shell script named "git" into a temporary folder and reads back what it noted about its
 * runs. setBehaviour() turns a Behaviour into the script. Each run replaces "record" with its
 * arguments, variables, folder and standard input, adds a byte to "calls", waits at a gate if
 * there is one, and then hands over to another program or prints its output and ends.
 * lastInvocation() parses "record", so its reading order must match what the script writes.
 */
#include "support/FakeGit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A printf format that prints exactly these bytes: every byte as an octal escape.
QByteArray printfFormat(const QByteArray &bytes)
{
    QByteArray format;
    format.reserve(bytes.size() * 4);
    for (const char byte : bytes) {
        // A plain char can be negative from 128 up, which would spoil the top digit: 0xE2 has to
        // become \342, not \742.
        const auto value = static_cast<unsigned char>(byte);
        format += '\\';
        format += char('0' + ((value >> 6) & 7));
        format += char('0' + ((value >> 3) & 7));
        format += char('0' + (value & 7));
    }
    return format;
}

QByteArray singleQuoted(const QString &text)
{
    QByteArray quoted = text.toUtf8();
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

} // namespace

QStringList FakeGit::defaultVariables()
{
    return {u"PATH"_s,        u"GIT_TERMINAL_PROMPT"_s, u"LC_ALL"_s,
            u"GIT_LITERAL_PATHSPECS"_s, u"GIT_OPTIONAL_LOCKS"_s, u"GIT_ASKPASS"_s,
            u"SSH_ASKPASS"_s, u"SSH_ASKPASS_REQUIRE"_s, u"DISPLAY"_s,
            u"HOME"_s};
}

FakeGit::FakeGit()
    : FakeGit(Behaviour())
{
}

FakeGit::FakeGit(const Behaviour &behaviour)
    : m_dir(QDir::tempPath() + u"/tovik-fakegit-XXXXXX"_s)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    setBehaviour(behaviour);
}

QString FakeGit::path() const
{
    return m_dir.filePath(u"git"_s);
}

void FakeGit::setBehaviour(const Behaviour &behaviour)
{
    const QByteArray record = singleQuoted(m_dir.filePath(u"record"_s));
    const QByteArray calls = singleQuoted(m_dir.filePath(u"calls"_s));

    QByteArray script = "#!/bin/sh\n";
    // The count comes first so that the reader knows where the arguments end; otherwise an
    // argument such as a=b would pass for a variable.
    script += "{\n  printf '%s\\0' \"$#\" \"$@\"\n";
    for (const QString &name : behaviour.variables) {
        const QByteArray var = name.toUtf8();
        // The +x form tests whether the variable is set at all, so an empty one is recorded as
        // "NAME=" and a missing one as "NAME=<unset>".
        script += "  if [ -n \"${" + var + "+x}\" ]; then printf '%s=%s\\0' " + var + " \"$" + var
                  + "\"; else printf '%s=<unset>\\0' " + var + "; fi\n";
    }
    script += "  printf 'CWD=%s\\0' \"$(pwd -P)\"\n";
    // $$ stays the script's own process id inside the substitution, so this names the script's
    // input. The full path to readlink works whatever PATH the caller passes.
    script += "  printf 'STDIN=%s\\0' \"$(/usr/bin/readlink /proc/$$/fd/0)\"\n";
    script += "} > " + record + "\n";
    // Noted before the gate, so a run that is still waiting is already recorded and counted.
    script += "printf x >> " + calls + "\n";
    // A non-empty environment variable wins over the behaviour's gate. If the gate is a named
    // pipe, the read blocks until a writer opens it.
    script += "_gate=${TOVIK_FAKE_GIT_GATE:-" + singleQuoted(behaviour.gate) + "}\n";
    script += "if [ -n \"$_gate\" ]; then read -r _line < \"$_gate\"; fi\n";
    // Calls whose joined arguments lack the onlyWhen text are replaced by the other program
    // through exec, so its output and exit code reach the caller. This stands before the version
    // reply, which such calls never reach.
    if (!behaviour.passThrough.isEmpty())
        script += "case \"$*\" in *" + singleQuoted(QString::fromUtf8(behaviour.onlyWhen))
                  + "*) ;; *) exec " + singleQuoted(behaviour.passThrough) + " \"$@\" ;; esac\n";
    if (behaviour.answersVersion)
        script += "if [ \"$#\" = 1 ] && [ \"$1\" = --version ]; then printf '%s\\n' '"
                  + QByteArray(versionLine) + "'; exit 0; fi\n";
    // A negative count prints until the process is stopped, and zero prints nothing.
    if (behaviour.repeat < 0)
        script += "while :; do\n";
    else
        script += "_i=0\nwhile [ \"$_i\" -lt " + QByteArray::number(behaviour.repeat)
                  + " ]; do\n  _i=$((_i + 1))\n";
    if (!behaviour.err.isEmpty())
        script += "  printf '" + printfFormat(behaviour.err) + "' >&2\n";
    if (!behaviour.out.isEmpty())
        script += "  printf '" + printfFormat(behaviour.out) + "'\n";
    // The colon gives an endless loop a body even when there is nothing to print, since sh rejects
    // an empty one.
    script += "  :\ndone\n";
    // The script ends by a signal here, so the exit line below is not reached.
    if (behaviour.killsItself)
        script += "kill -KILL $$\n";
    script += "exit " + QByteArray::number(behaviour.exitCode) + "\n";

    // Written beside and renamed, so a child never starts a half-written script.
    const QString staged = m_dir.filePath(u"git.new"_s);
    writeExecutable(staged, script);
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path()).constData()) != 0)
        throw std::runtime_error("cannot install the fake git");
}

FakeGit::Invocation FakeGit::lastInvocation() const
{
    QFile file(m_dir.filePath(u"record"_s));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the fake git has not run");
    // The NUL after the last item leaves an empty piece at the end, which is dropped; empty
    // arguments before it are kept.
    QList<QByteArray> items = file.readAll().split('\0');
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();

    Invocation invocation;
    qsizetype index = 0;
    const qsizetype count = items.value(index++).toLongLong();
    for (qsizetype i = 0; i < count; ++i)
        invocation.args.append(QString::fromUtf8(items.value(index++)));
    for (; index < items.size(); ++index) {
        const QByteArray &item = items.at(index);
        // Split at the first equals sign, so a value may hold more of them: A=b=c gives A and
        // "b=c".
        const qsizetype equals = item.indexOf('=');
        const QString name = QString::fromUtf8(item.left(equals));
        const QString value = QString::fromUtf8(item.mid(equals + 1));
        if (name == u"CWD"_s)
            invocation.workingDirectory = value;
        else if (name == u"STDIN"_s)
            invocation.standardInput = value;
        else
            invocation.environment[name] = value;
    }
    return invocation;
}

int FakeGit::invocationCount() const
{
    QFile file(m_dir.filePath(u"calls"_s));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Each run appends one byte, so the file's size is the number of runs.
    return int(file.size());
}

void FakeGit::writeExecutable(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(content);
    file.close();
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot make " + path.toStdString() + " executable");
}
