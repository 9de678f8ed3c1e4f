/*
 * Checks what a GitServiceError tells its readers and that it survives the trip between threads. A
 * table sends factory-made errors through their accessors and compares kind, screen text and raw
 * payload. A separate test sets the log text, which keeps control characters, against the screen
 * text, which resolves them. The last two tests throw inside QtConcurrent::run and catch at
 * waitForFinished(), where the concrete type must still be there for a handler to pick.
 */
#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Support/LogRedaction.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// One error beside what its accessors should return. The kind is written out again next to the
// factory call, so a factory that sets the wrong kind fails even when its text is right.
struct DescriptionCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Held by value and copied with its row when GoogleTest stores the parameters, so the
    // expectations read a copy of what the factory returned.
    GitServiceError error;
    GitServiceError::Kind kind;
    // The screen text, with line ends and blanks exactly as they should appear; nothing is trimmed
    // before comparing.
    QString description;
    // The payload by name: command(), standardError(), detail().
    QStringList payload;
};

class GitServiceErrorDescription : public testing::TestWithParam<DescriptionCase>
{
};

TEST_P(GitServiceErrorDescription, IsTheExactTextWithThePayloadUnchanged)
{
    const DescriptionCase &row = GetParam();
    EXPECT_EQ(row.error.kind(), row.kind);
    EXPECT_EQ(row.error.errorDescription(), row.description);
    EXPECT_EQ(QByteArray(row.error.what()), row.description.toUtf8());
    // Comparing the three as one list also checks the slots that should be empty, so text stored
    // in the wrong slot fails. A null and an empty QString compare equal here.
    EXPECT_EQ((QStringList{row.error.command(), row.error.standardError(), row.error.detail()}),
              row.payload);
}

// commandFailed joins "git ", the command, " failed: " and git's words, so empty words leave a
// trailing space. When an explanation is passed as fourth argument, it is shown in place of the
// standard error, and detail() returns it raw. A carriage return drops the whole text before it on
// that line: "Rebasing (2/4)\rerror: x" shows "error: x", although the 14 characters before the
// return are more than the 8 after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GitServiceErrorDescription,
    testing::Values(
        DescriptionCase{"invalidGitPath", GitServiceError::invalidGitPath(u"/nope"_s),
                        GitServiceError::Kind::invalidGitPath, u"Invalid git path: /nope"_s,
                        {QString(), QString(), u"/nope"_s}},
        DescriptionCase{"commandFailedKeepsTheFinalLineEnd",
                        GitServiceError::commandFailed(u"fetch"_s, u"fatal: boom\n"_s),
                        GitServiceError::Kind::commandFailed, u"git fetch failed: fatal: boom\n"_s,
                        {u"fetch"_s, u"fatal: boom\n"_s, QString()}},
        DescriptionCase{"commandFailedWithEmptyStderrEndsInASpace",
                        GitServiceError::commandFailed(u"status"_s, QString()),
                        GitServiceError::Kind::commandFailed, u"git status failed: "_s,
                        {u"status"_s, QString(), QString()}},
        DescriptionCase{"commandFailedKeepsSurroundingBlanks",
                        GitServiceError::commandFailed(u"push"_s, u"  \terror: x  \n\n"_s),
                        GitServiceError::Kind::commandFailed,
                        u"git push failed:   \terror: x  \n\n"_s,
                        {u"push"_s, u"  \terror: x  \n\n"_s, QString()}},
        DescriptionCase{"parseFailed",
                        GitServiceError::parseFailed(u"commit"_s,
                                                     u"no commit returned from log -1"_s),
                        GitServiceError::Kind::parseFailed,
                        u"Failed to parse git commit: no commit returned from log -1"_s,
                        {u"commit"_s, QString(), u"no commit returned from log -1"_s}},
        DescriptionCase{"invalidInput",
                        GitServiceError::invalidInput(u"URL must not be empty"_s),
                        GitServiceError::Kind::invalidInput,
                        u"Invalid input: URL must not be empty"_s,
                        {QString(), QString(), u"URL must not be empty"_s}},
        DescriptionCase{"unknownRemote", GitServiceError::unknownRemote(u"upstream"_s),
                        GitServiceError::Kind::unknownRemote,
                        u"Cannot push: remote \"upstream\" does not exist."_s,
                        {QString(), QString(), u"upstream"_s}},
        DescriptionCase{"detachedHead", GitServiceError::detachedHead(),
                        GitServiceError::Kind::detachedHead,
                        u"Cannot push: HEAD is detached. Check out a branch first."_s,
                        {QString(), QString(), QString()}},
        DescriptionCase{"gitNotFoundNamesLinuxRemedies", GitServiceError::gitNotFound(),
                        GitServiceError::Kind::gitNotFound,
                        u"Git not found. Install git with your package manager or configure "
                        u"path in Settings."_s,
                        {QString(), QString(), QString()}},
        // git's progress redrawn in place reads as a terminal shows it; the payload stays raw.
        DescriptionCase{"commandFailedShowsGitsWordsAsATerminalWould",
                        GitServiceError::commandFailed(u"rebase"_s, u"Rebasing (2/4)\rerror: x\n\tb.txt\n"_s),
                        GitServiceError::Kind::commandFailed, u"git rebase failed: error: x\n\tb.txt\n"_s,
                        {u"rebase"_s, u"Rebasing (2/4)\rerror: x\n\tb.txt\n"_s, QString()}},
        DescriptionCase{"commandFailedExplanationWithGitsWords",
                        GitServiceError::commandFailed(u"push"_s, u"remote: no\x1b[K\n"_s, 1,
                                                       u"Nothing was pushed.\nremote: no\x1b[K\n"_s),
                        GitServiceError::Kind::commandFailed, u"git push failed: Nothing was pushed.\nremote: no\n"_s,
                        {u"push"_s, u"remote: no\x1b[K\n"_s, u"Nothing was pushed.\nremote: no\x1b[K\n"_s}},
        DescriptionCase{"parseFailedShowsGitsWordsAsATerminalWould",
                        GitServiceError::parseFailed(u"cat-file -s"_s, u"50%\r\x1b[Kx"_s),
                        GitServiceError::Kind::parseFailed, u"Failed to parse git cat-file -s: x"_s,
                        {u"cat-file -s"_s, QString(), u"50%\r\x1b[Kx"_s}},
        DescriptionCase{"nonAsciiPayload",
                        GitServiceError::commandFailed(u"commit"_s, u"fatal: caf\u00e9 \u2713\n"_s),
                        GitServiceError::Kind::commandFailed,
                        u"git commit failed: fatal: caf\u00e9 \u2713\n"_s,
                        {u"commit"_s, u"fatal: caf\u00e9 \u2713\n"_s, QString()}}),
    [](const testing::TestParamInfo<DescriptionCase> &info) {
        return std::string(info.param.name);
    });

// A log keeps what git wrote, terminal codes and redrawn progress included; only the screen reads
// it as a terminal would.
TEST(GitServiceErrorLog, KeepsGitsOutputAsWritten)
{
    // Holds two carriage returns and an erase code between the progress and the final words, so
    // the log and screen forms are bound to differ.
    const QString written = u"Rebasing (3/4)\r\r\x1b[KExecuting: false\n"_s;
    const GitServiceError error = GitServiceError::commandFailed(u"rebase"_s, written, 1);

    EXPECT_EQ(error.logDescription(), u"git rebase failed: "_s + written);
    // logSafeDescription() must pass this text through with its control characters intact.
    EXPECT_EQ(logSafeDescription(error), u"git rebase failed: "_s + written);
    // Everything up to the erase code is gone on screen, while the line end after "false" stays.
    EXPECT_EQ(error.errorDescription(), u"git rebase failed: Executing: false\n"_s);
}

// Errors are thrown inside worker blocks and reach callers through a QFuture: they must arrive as
// their own type with their payload, not as a bare QException.
TEST(GitServiceErrorInFuture, CrossesAFutureWithKindAndPayload)
{
    // The block's exception does not leave run(); it is kept with the future until someone waits
    // on it.
    QFuture<void> future = QtConcurrent::run(
        [] { throw GitServiceError::commandFailed(u"fetch"_s, u"fatal: boom\n"_s); });
    try {
        // Rethrows here what the block threw. Without this wait the test would end with the error
        // unseen.
        future.waitForFinished();
        // Reached only when the wait returns normally. FAIL() records the failure and returns from
        // the test; it does not throw, so the handler below cannot swallow it.
        FAIL() << "no error reached the caller";
    } catch (const GitServiceError &error) {
        // Kind, command and standard error are read from the rethrown object, so a copy that kept
        // the type but lost its payload fails too.
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"fetch"_s);
        EXPECT_EQ(error.standardError(), u"fatal: boom\n"_s);
    }
}

TEST(ProcessLaunchErrorInFuture, CrossesAFutureAsItsOwnType)
{
    // The same trip for the error of a process that could not be started, which has a type and
    // text of its own.
    QFuture<void> future = QtConcurrent::run(
        [] { throw ProcessLaunchError(u"execve: No such file or directory"_s); });
    try {
        future.waitForFinished();
        FAIL() << "no error reached the caller";
    } catch (const GitServiceError &) {
        // Handlers are tried in order, so this one has to come first: if a ProcessLaunchError were
        // also a GitServiceError, it would land here and fail.
        FAIL() << "a launch failure is not git's own failure";
    } catch (const ProcessLaunchError &error) {
        EXPECT_EQ(error.errorDescription(), u"execve: No such file or directory"_s);
    }
}
