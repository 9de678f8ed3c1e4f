#include "Services/ProcessGitBinaryProber.h"

#include "Services/GitThreadPool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

ProcessGitBinaryProber::ProcessGitBinaryProber(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

QFuture<std::optional<QString>> ProcessGitBinaryProber::probe(const QString &path)
{
    return QtConcurrent::run(gitThreadPool(), [path, timeout = m_timeout] { return probeNow(path, timeout); });
}

std::optional<QString> ProcessGitBinaryProber::probeNow(const QString &path, std::chrono::milliseconds timeout)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;

    QProcess process;
    // Absolute, so a bare name is never looked up along PATH.
    process.setProgram(info.absoluteFilePath());
    process.setArguments({u"--version"_s});
    process.setStandardInputFile(QProcess::nullDevice());
    // Not used; sent nowhere, it can never fill a pipe and stall the child.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return std::nullopt;
    // The wait reads standard output as it arrives, so a long output never blocks the child.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished(-1);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    // Stateless: a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(process.readAllStandardOutput());
    // Any program that exits 0 on "--version" would pass otherwise: "/bin/ls" is no git.
    if (decoder.hasError() || !isGitVersionOutput(text))
        return std::nullopt;
    return parseGitVersion(text);
}

bool ProcessGitBinaryProber::isGitVersionOutput(const QString &output)
{
    return output.trimmed().startsWith(u"git version"_s);
}

QString ProcessGitBinaryProber::parseGitVersion(const QString &output)
{
    return output.trimmed().split(u' ').constLast();
}
