/*
 * Lays out a stopped rebase in a temporary folder and has NativeGitService::rebaseStopState read
 * it. The folder is made once at the start, and its three files are rewritten for each input
 * before the service is called. An executor that returns the rest of the input takes the place of
 * git. Whatever the input, the answer must be a conflict with files or an edit stop, with no
 * negative counter and no blanks around the hash.
 */
#include "FuzzSupport.h"

#include "Parsing/StatusParser.h"
#include "Services/GitExecutorProtocol.h"
#include "Services/NativeGitService.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// A stopped rebase as git leaves it: its step counters and stopped commit in files, and the
// unmerged paths in the status output. The input is cut at its first three NULs into the files
// "msgnum", "end" and "stopped-sha" and the status output.

namespace {

// Gives the same status text to each run call, whatever the arguments, and starts no process, so
// the outcome depends on the input and the three files alone.
class StatusOnlyExecutor : public GitExecutorProtocol
{
public:
    QString status;

    QString run(const QStringList &, const QString &) override { return status; }
    QString run(const QStringList &args, const QString &repoPath,
                const std::map<QString, QString> &) override
    {
        return run(args, repoPath);
    }
    // Encodes the decoded status again, so an input byte that was not valid UTF-8 arrives as the
    // encoding of U+FFFD, not as itself.
    QByteArray runRaw(const QStringList &, const QString &) override { return status.toUtf8(); }
    QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &) override
    {
        return run(args, repoPath);
    }
    QByteArray runRawWithInput(const QStringList &, const QString &, const QByteArray &) override
    {
        return status.toUtf8();
    }
    QByteArray runRawWithInput(const QStringList &, const QString &, const QByteArray &,
                               const std::map<QString, QString> &) override
    {
        return status.toUtf8();
    }
    QString gitPath() override { return QStringLiteral("git"); }
    QString gitVersion() override { return QStringLiteral("git version 2.39.5"); }
    void setGitPath(const std::optional<QString> &) override {}
};

// Set in LLVMFuzzerInitialize, before the first input, and shared by all inputs after it.
QTemporaryDir *repository = nullptr;

// The files are reused, so old content has to go: "3" written over "12" without truncation would
// read "32". The file closes on return, which flushes the bytes before the service reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    repository = new QTemporaryDir;
    FUZZ_CHECK(repository->isValid());
    FUZZ_CHECK(QDir(repository->path()).mkpath(QStringLiteral(".git/rebase-merge")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    QList<QByteArray> parts = input.split('\0');
    // Input with fewer than three NULs leaves the missing files empty, and the indexes below stay
    // in range.
    while (parts.size() < 4)
        parts.append(QByteArray());
    const QString folder = repository->path() + QStringLiteral("/.git/rebase-merge/");
    writeFile(folder + QStringLiteral("msgnum"), parts[0]);
    writeFile(folder + QStringLiteral("end"), parts[1]);
    writeFile(folder + QStringLiteral("stopped-sha"), parts[2]);

    // The status starts behind three parts and their three NULs: with "2", "5" and "ab" that is 1
    // + 1 + 2 + 3 = 7. With fewer NULs the position lies past the end and mid() gives nothing.
    StatusOnlyExecutor executor;
    // The status output may hold NULs of its own.
    executor.status = QString::fromUtf8(input.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3));
    RepoEntry repo;
    repo.path = repository->path();

    const InteractiveRebaseResult result = NativeGitService::rebaseStopState(executor, repo);
    // The current step may exceed the total, since the input sets both freely.
    const auto check = [](qint64 current, qint64 total, const QString &hash) {
        FUZZ_CHECK(current >= 0 && total >= 0);
        FUZZ_CHECK(hash == hash.trimmed());
    };
    if (const auto *conflict = std::get_if<InteractiveRebaseResult::Conflict>(&result)) {
        FUZZ_CHECK(!conflict->files.isEmpty());
        check(conflict->currentStep, conflict->totalSteps, conflict->stoppedAtHash);
    } else {
        const auto *stop = std::get_if<InteractiveRebaseResult::EditStop>(&result);
        // Stops at any third kind of result, before the pointer is followed.
        FUZZ_CHECK(stop);
        check(stop->currentStep, stop->totalSteps, stop->hash);
    }

    // The counter reader itself is signed; the stop state above must not be.
    const auto counters = GitOutputParser::parseTrimmedInt(QString::fromUtf8(parts[0]),
                                                           QString::fromUtf8(parts[1]));
    FUZZ_CHECK(GitOutputParser::parseTrimmedInt(QString::fromUtf8(parts[0]),
                                                QString::fromUtf8(parts[1])) == counters);
    return 0;
}
