#include "Services/SubprocessExecutor.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/FakeGit.h"
#include "support/ProcessGate.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempRepo.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <latch>

using namespace Qt::StringLiterals;

namespace {

// Ends in a colon, so the application's own PATH can be appended directly: prefix +
// "/usr/bin:/bin".
const QString pathPrefix = u"/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:"_s;
// Stands for a variable that is absent, as opposed to one set to an empty string. Expected and
// recorded environments are compared as text, so both sides must use this same marker.
const QString unset = u"<unset>"_s;

// Returns a copy of the thrown Error, or nullopt when the body finishes normally, so a test can go
// on to inspect the error. An exception of an unrelated type is not caught here and fails the test
// through the framework.
template <typename Error, typename Body>
std::optional<Error> errorFrom(Body &&body)
{
    try {
        body();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

// Names each instance after its row, so a failure shows the case rather than an index. GoogleTest
// requires these names to be unique within a suite and free of spaces and punctuation, which is
// why the rows use camel case.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// What a child that inherits the variable unchanged should report. The explicit check for being
// set keeps "" and absent apart; qEnvironmentVariable alone gives an empty string for both.
QString applicationValue(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : unset;
}

// Discovery that never looks at the system's folders.
SubprocessExecutor::Options isolatedOptions(const QString &whichPath = u"/nonexistent/which"_s)
{
    SubprocessExecutor::Options options;
    options.candidates = {};
    // A path that cannot be started, so a test that reaches the lookup by accident does not pick
    // up the git installed on the machine.
    options.whichPath = whichPath;
    return options;
}

// Member order matters: the preferences file lives inside the temporary folder, so the folder has
// to be constructed first and destroyed last.
class SubprocessExecutorTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"prefs.ini"_s)};
    FakeGit git;

    // An executor whose user override (from the preferences) is the fake git.
    std::unique_ptr<SubprocessExecutor> executor(
        const std::optional<QString> &askpass = {},
        SubprocessExecutor::Options options = isolatedOptions())
    {
        // Has to be written before the executor is built, because the preference is read at
        // construction and later changes to it go unnoticed.
        preferences.setValue(u"gitBinaryPath"_s, git.path());
        return std::make_unique<SubprocessExecutor>(askpass, preferences, std::move(options));
    }
};

} // namespace

// Looks at the start itself: argument order, working directory and standard input, as the child
// saw them.
TEST_F(SubprocessExecutorTest, StartsGitWithDashCAndTheArgumentsAlone)
{
    git.setBehaviour({.out = "1 .M N... a.txt\n"});
    const QString output = executor()->run({u"status"_s, u"--porcelain=v2"_s}, u"/repo"_s);

    EXPECT_EQ(output, u"1 .M N... a.txt\n"_s);
    const FakeGit::Invocation invocation = git.lastInvocation();
    // The output settings stand between "-C" and the arguments; they change no behaviour but
    // the form of what git prints.
    EXPECT_EQ(invocation.args, (QStringList{u"-C"_s, u"/repo"_s} + SubprocessExecutor::outputSettings()
                                + QStringList{u"status"_s, u"--porcelain=v2"_s}));
    // The settings are a flat list of pairs, so every even index must hold the "-c" that
    // introduces the value after it.
    for (qsizetype i = 0; i < SubprocessExecutor::outputSettings().size(); i += 2)
        EXPECT_EQ(SubprocessExecutor::outputSettings().at(i), u"-c"_s);
    // The child inherits the test's own working directory and learns of the repository through
    // "-C" alone. That is also why "/repo" can be used here without creating it.
    EXPECT_EQ(invocation.workingDirectory, QDir::current().canonicalPath());
    // With the null device as standard input, a git that tries to read gets end of file at once
    // instead of waiting for someone to type.
    EXPECT_EQ(invocation.standardInput, u"/dev/null"_s);
}

// One run and its expected ending. A row that sets output expects success, even when the value is
// the empty string; a row that leaves it as {} expects a failure with the given description.
struct OutcomeCase
{
    const char *name = "";
    QStringList args{};
    FakeGit::Behaviour behaviour{};
    std::optional<QString> output{}; // the result, or
    QString description{};           // the commandFailed description
    // 100 * 1024 * 1024 bytes. Rows that test the limit replace it with a small number such as 8,
    // so they need not produce that much data.
    qint64 outLimit = 104857600;
    // 50 * 1024 * 1024 bytes, half the limit for standard output; the two streams are counted
    // separately.
    qint64 errLimit = 52428800;
};

class RunOutcome : public SubprocessExecutorTest, public testing::WithParamInterface<OutcomeCase>
{
};

// Takes the success or the failure branch from the row. The failure branch compares the whole
// description, so label, punctuation and trailing line end all count.
TEST_P(RunOutcome, GivesStdoutOnSuccessAndCommandFailedOtherwise)
{
    const OutcomeCase &row = GetParam();
    git.setBehaviour(row.behaviour);
    SubprocessExecutor::Options options = isolatedOptions();
    options.standardOutputLimit = row.outLimit;
    options.standardErrorLimit = row.errLimit;
    const auto subject = executor({}, options);

    if (row.output) {
        EXPECT_EQ(subject->run(row.args, u"/repo"_s), *row.output);
        return;
    }
    const auto error = errorFrom<GitServiceError>([&] { subject->run(row.args, u"/repo"_s); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), GitServiceError::Kind::commandFailed);
    EXPECT_EQ(error->errorDescription(), row.description);
}

// The label skips "-c" with its value, then takes the first word that is not an option: "-c
// core.x=1 status" gives "status". The message is standard error, untrimmed; failing that, trimmed
// standard output for a normal exit; failing that, the exit status. A death by signal ignores
// standard output and names the signal. Limits are inclusive: 8 bytes pass a limit of 8, while
// "1234" written three times makes 12 and fails on the third write. The endless rows cross 65536
// after 128 blocks of 512 bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunOutcome,
    testing::Values(
        OutcomeCase{"exitZeroKeepsTheFinalLineEndAndDropsStderr",
                    {u"log"_s},
                    {.out = "a\nb\n", .err = "warning: x\n"},
                    u"a\nb\n"_s},
        OutcomeCase{"exitZeroWithoutOutputIsEmpty", {u"add"_s, u"--"_s, u"a"_s}, {}, u""_s},
        OutcomeCase{"emptyArgumentsAreLabelledGit",
                    {},
                    {.err = "usage: git\n", .exitCode = 1},
                    {},
                    u"git git failed: usage: git\n"_s},
        OutcomeCase{"labelIsTheFirstNonOption",
                    {u"fetch"_s, u"--prune"_s},
                    {.err = "fatal: boom\n", .exitCode = 128},
                    {},
                    u"git fetch failed: fatal: boom\n"_s},
        OutcomeCase{"onlyOptionsGiveTheFirst",
                    {u"--version"_s, u"--build-options"_s},
                    {.err = "no\n", .exitCode = 2},
                    {},
                    u"git --version failed: no\n"_s},
        // A setting given ahead of the command is not the command: the rebase sets one.
        OutcomeCase{"settingAheadOfTheCommandIsNotTheLabel",
                    {u"-c"_s, u"core.x=1"_s, u"status"_s},
                    {.exitCode = 1},
                    {},
                    u"git status failed: exit status 1, no message"_s},
        // What git printed is all there is to tell when standard error is empty.
        OutcomeCase{"stdoutOfASilentFailureIsReported",
                    {u"merge"_s, u"topic"_s},
                    {.out = "CONFLICT (content)\n", .err = "", .exitCode = 1},
                    {},
                    u"git merge failed: CONFLICT (content)"_s},
        OutcomeCase{"stdoutOfAFailureWithStderrIsNotReported",
                    {u"merge"_s, u"topic"_s},
                    {.out = "CONFLICT (content)\n", .err = "error: stop\n", .exitCode = 1},
                    {},
                    u"git merge failed: error: stop\n"_s},
        OutcomeCase{"deathBySignalFails",
                    {u"log"_s},
                    {.out = "partial", .err = "dying\n", .killsItself = true},
                    {},
                    u"git log failed: dying\n"_s},
        OutcomeCase{"deathBySignalWithoutStderrNamesTheSignal",
                    {u"status"_s},
                    {.out = "partial", .killsItself = true},
                    {},
                    u"git status failed: killed by signal 9"_s},
        OutcomeCase{"stderrIsDecodedAsUtf8",
                    {u"commit"_s},
                    {.err = "caf\xc3\xa9 \xff\n", .exitCode = 1},
                    {},
                    u"git commit failed: caf\u00e9 \ufffd\n"_s},
        OutcomeCase{"stdoutAtItsLimitPasses", {u"diff"_s}, {.out = "12345678"}, u"12345678"_s,
                    {}, 8},
        OutcomeCase{"stdoutOverItsLimit",
                    {u"diff"_s},
                    {.out = "123456789"},
                    {},
                    u"git diff failed: output exceeded 100 MB limit: standard output exceeded 8 "
                    u"bytes"_s,
                    8},
        OutcomeCase{"stdoutOverItsLimitAcrossWrites",
                    {u"diff"_s},
                    {.out = "1234", .repeat = 3},
                    {},
                    u"git diff failed: output exceeded 100 MB limit: standard output exceeded 8 "
                    u"bytes"_s,
                    8},
        OutcomeCase{"stderrOverItsLimitFailsEvenOnExitZero",
                    {u"show"_s},
                    {.err = "123456789"},
                    {},
                    u"git show failed: output exceeded 100 MB limit: standard error exceeded 8 "
                    u"bytes"_s,
                    1024,
                    8},
        // Ends only because the runner kills it.
        OutcomeCase{"endlessStdoutIsKilled",
                    {u"log"_s, u"--all"_s},
                    {.out = QByteArray(512, 'x'), .repeat = -1},
                    {},
                    u"git log failed: output exceeded 100 MB limit: standard output exceeded 65536 "
                    u"bytes"_s,
                    65536},
        OutcomeCase{"endlessStderrIsKilled",
                    {u"fetch"_s},
                    {.err = QByteArray(512, 'e'), .repeat = -1},
                    {},
                    u"git fetch failed: output exceeded 100 MB limit: standard error exceeded "
                    u"65536 bytes"_s,
                    65536,
                    65536}),
    rowName<OutcomeCase>);

TEST_F(SubprocessExecutorTest, DrainsBothPipesWhileTheChildRuns)
{
    // Far more than a pipe holds on either stream: a runner that read one stream to its end
    // before the other would wait for ever.
    const QByteArray outLine(100, 'o');
    const QByteArray errLine(100, 'e');
    // Each line is 101 bytes with its line end, so 5000 repeats put 505000 bytes on each stream,
    // against the 65536 a Linux pipe holds by default. The child blocks on whichever stream is not
    // being read.
    git.setBehaviour({.out = outLine + '\n', .err = errLine + '\n', .repeat = 5000});

    const QString output = executor()->run({u"log"_s}, u"/repo"_s);

    // Comparing the full text shows that nothing was lost, doubled or reordered between reads, and
    // that no standard error was mixed in.
    EXPECT_EQ(output, QString::fromLatin1(QByteArray(outLine + '\n').repeated(5000)));
}

TEST_F(SubprocessExecutorTest, RunRawKeepsTheBytesThatRunDecodes)
{
    // A lone 0xE9 is "é" in Latin-1 but not valid UTF-8. Decoding turns it into U+FFFD, which
    // cannot be reversed, so callers that need a file's exact bytes have to use runRaw.
    git.setBehaviour({.out = "caf\xe9\n"});
    const auto subject = executor();

    EXPECT_EQ(subject->runRaw({u"show"_s, u"HEAD:a.txt"_s}, u"/repo"_s), QByteArray("caf\xe9\n"));
    EXPECT_EQ(subject->run({u"show"_s, u"HEAD:a.txt"_s}, u"/repo"_s), u"caf\ufffd\n"_s);
}

// The raw variant must share the failure path: the "x" already printed is not returned, and label
// and message follow the same rules as for run.
TEST_F(SubprocessExecutorTest, RunRawFailsAsRunDoes)
{
    git.setBehaviour({.out = "x", .err = "fatal: bad object\n", .exitCode = 128});
    const auto error = errorFrom<GitServiceError>(
        [&] { executor()->runRaw({u"cat-file"_s, u"-p"_s, u"abc"_s}, u"/repo"_s); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorDescription(), u"git cat-file failed: fatal: bad object\n"_s);
}

// An exitCode of nullopt means that the error must carry no code at all, which is different from
// carrying 0.
struct ExitCodeCase
{
    const char *name;
    FakeGit::Behaviour behaviour;
    std::optional<int> exitCode;
};

class FailureExitCode : public SubprocessExecutorTest, public testing::WithParamInterface<ExitCodeCase>
{
};

// Known only when git ended by itself: a signal or a kill for too much output gives none.
TEST_P(FailureExitCode, IsKeptWhenGitEndedByItself)
{
    git.setBehaviour(GetParam().behaviour);
    SubprocessExecutor::Options options = isolatedOptions();
    // Small enough for the nine-byte row to go over it. The other rows print nothing on standard
    // output, so the limit does not touch them.
    options.standardOutputLimit = 8;
    const auto error = errorFrom<GitServiceError>([&] { executor({}, options)->run({u"log"_s}, u"/repo"_s); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->exitCode(), GetParam().exitCode);
}

// The killedBySignal row asks for exit code 1 as well as the signal, so a number leaking into the
// error would show. In the last row the child would have ended well; the runner's own kill is what
// leaves it without a code.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailureExitCode,
    testing::Values(ExitCodeCase{"quietOne", {.exitCode = 1}, 1},
                    ExitCodeCase{"fatal", {.err = "fatal: x\n", .exitCode = 128}, 128},
                    ExitCodeCase{"killedBySignal", {.exitCode = 1, .killsItself = true}, std::nullopt},
                    ExitCodeCase{"outputOverItsLimit", {.out = "123456789"}, std::nullopt}),
    rowName<ExitCodeCase>);

// Holds a whole call instead of an argument list, because the check has to cover several entry
// points and parameters: run with and without extra variables, runRaw, and the repository path.
struct NulCase
{
    const char *name;
    std::function<void(SubprocessExecutor &)> run;
};

class NulInArguments : public SubprocessExecutorTest, public testing::WithParamInterface<NulCase>
{
};

// A child's arguments are C strings: git would act on the text before the NUL.
TEST_P(NulInArguments, AreRefusedBeforeGitStarts)
{
    const auto subject = executor();
    const auto error = errorFrom<GitServiceError>([&] { GetParam().run(*subject); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), GitServiceError::Kind::invalidInput);
    // The refusal has to come before the start, not after: a count of zero shows that git never
    // saw a shortened argument.
    EXPECT_EQ(git.invocationCount(), 0);
}

// Cut at the NUL, "f.txt" + NUL + "x" would add f.txt, a file the caller did not name. The
// repository path needs the same check because it travels as the argument after "-C": "/repo" +
// NUL + "/other" would arrive as "/repo".
INSTANTIATE_TEST_SUITE_P(
    Rows, NulInArguments,
    testing::Values(
        NulCase{"argumentOfRun",
                [](SubprocessExecutor &e) { e.run({u"add"_s, u"--"_s, u"f.txt"_s + QChar(0) + u"x"_s}, u"/repo"_s); }},
        NulCase{"onlyCharacter", [](SubprocessExecutor &e) { e.run({u"commit"_s, u"-m"_s, QString(QChar(0))}, u"/repo"_s); }},
        NulCase{"argumentOfRunWithEnvironment",
                [](SubprocessExecutor &e) {
                    e.run({u"log"_s, u"--grep="_s + QChar(0)}, u"/repo"_s, {{u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}});
                }},
        NulCase{"argumentOfRunRaw",
                [](SubprocessExecutor &e) { e.runRaw({u"show"_s, u"HEAD:a"_s + QChar(0)}, u"/repo"_s); }},
        NulCase{"repositoryPath",
                [](SubprocessExecutor &e) { e.run({u"status"_s}, u"/repo"_s + QChar(0) + u"/other"_s); }}),
    rowName<NulCase>);

// One way in which the chosen program cannot be started, and what the error must say about it.
struct LaunchCase
{
    const char *name;
    // Puts something unusable at the path the preference will name, or leaves it empty for the
    // missing program.
    void (*prepare)(const QString &path);
    // What the description says of the program, ahead of its path.
    const char *says;
    // The system's error number behind the failure, when the description gives it.
    std::optional<int> reason;
};

// Does not use the common fixture, whose executor() always points the preference at a working fake
// git.
class LaunchFailure : public testing::TestWithParam<LaunchCase>
{
};

// The description names the program the settings chose and where to choose another: the
// system's "execve: No such file or directory" says neither.
TEST_P(LaunchFailure, IsAProcessLaunchErrorThatNamesTheChosenProgram)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(u"git"_s);
    GetParam().prepare(program);
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    // The preference is accepted without a test, so construction succeeds and the bad program only
    // shows up when something is started.
    preferences.setValue(u"gitBinaryPath"_s, program);
    SubprocessExecutor executor(std::nullopt, preferences, isolatedOptions());

    // Both ways of starting the program must report the same kind of error. The calls run one
    // after the other on one executor, so the first failure must not alter what the second
    // reports.
    for (const auto &call : std::vector<std::function<void()>>{[&] { executor.run({u"status"_s}, dir.path()); },
                                                               [&] { executor.gitVersion(); }}) {
        const auto error = errorFrom<ProcessLaunchError>(call);
        ASSERT_TRUE(error.has_value());
        const QString description = error->errorDescription();
        EXPECT_TRUE(description.contains(QString::fromLatin1(GetParam().says) + program)) << description.toStdString();
        EXPECT_TRUE(description.contains(u"Settings \u25B8 Git \u25B8 Git Instance"_s)) << description.toStdString();
        if (GetParam().reason) {
            // Built from the error number at run time, since the wording of strerror depends on
            // the platform and the locale.
            const QString reason = QString::fromLocal8Bit(std::strerror(*GetParam().reason));
            EXPECT_TRUE(description.contains(reason)) << description.toStdString();
        }
    }
}

// A file created through QFile has no execute permission, and the system refuses to execute a
// folder; both give EACCES. The missing program has a wording of its own, so its row asks for no
// system reason.
INSTANTIATE_TEST_SUITE_P(
    Programs, LaunchFailure,
    testing::Values(LaunchCase{"missing", [](const QString &) {}, "was not found: ", std::nullopt},
                    LaunchCase{"notExecutable",
                               [](const QString &path) {
                                   QFile file(path);
                                   // A fatal assertion is allowed here because the lambda returns
                                   // void. It leaves only the lambda, so the test itself would
                                   // still go on.
                                   ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                   file.write("#!/bin/sh\nexit 0\n");
                               },
                               "The git program ", EACCES},
                    LaunchCase{"aFolder", [](const QString &path) { QDir().mkpath(path); }, "The git program ",
                               EACCES}),
    rowName<LaunchCase>);

// QtConcurrent carries an exception to the waiting thread with its own type only if the class
// derives from QException and can clone and raise itself; anything else arrives as
// QUnhandledException. Expecting the exact type guards that support.
TEST(ProcessLaunchErrorThroughAFuture, ReachesTheCallerUnchanged)
{
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    preferences.setValue(u"gitBinaryPath"_s, dir.filePath(u"missing-git"_s));
    // Shared ownership, with a copy captured by the task, keeps the executor alive for as long as
    // the worker needs it.
    auto executor =
        std::make_shared<SubprocessExecutor>(std::nullopt, preferences, isolatedOptions());

    QFuture<QString> future = QtConcurrent::run(
        [executor, path = dir.path()] { return executor->run({u"status"_s}, path); });
    // Waiting is what rethrows the stored exception in this thread.
    EXPECT_THROW(future.waitForFinished(), ProcessLaunchError);
}

// One combination of application environment, askpass program and extra variables. In the optional
// fields nullopt means the variable is not set, while an empty value means it is set to nothing;
// the rows depend on that difference.
struct EnvironmentCase
{
    const char *name;
    std::optional<QString> askpass;
    std::optional<QByteArray> applicationPath;
    std::optional<QByteArray> applicationDisplay;
    // Handed to run as its third argument. These are applied last and win over what the runner
    // sets itself.
    std::map<QString, QString> extra;
    // Differences from a run without askpass, PATH "/usr/bin:/bin" and DISPLAY ":5".
    std::map<QString, QString> expected;
};

class ChildEnvironment : public SubprocessExecutorTest,
                         public testing::WithParamInterface<EnvironmentCase>
{
};

// Fixes the application's variables first, runs git, then compares the complete set of variables
// that the fake git recorded.
TEST_P(ChildEnvironment, IsTheApplicationsWithTheRunnersVariables)
{
    const EnvironmentCase &row = GetParam();
    // The scoped variables are set before the executor exists and stay in place during the run, so
    // the result does not depend on when the runner reads them.
    const ScopedEnvironmentVariable path("PATH", row.applicationPath);
    const ScopedEnvironmentVariable display("DISPLAY", row.applicationDisplay);
    // Deliberately not "C": if the runner passed the application's locale through, the comparison
    // would show it.
    const ScopedEnvironmentVariable locale("LC_ALL", QByteArray("de_DE.UTF-8"));
    // The three askpass variables are cleared so that a developer's desktop session, which may set
    // them, cannot change the rows that expect them to be absent.
    const ScopedEnvironmentVariable askpass("GIT_ASKPASS", std::nullopt);
    const ScopedEnvironmentVariable sshAskpass("SSH_ASKPASS", std::nullopt);
    const ScopedEnvironmentVariable sshRequire("SSH_ASKPASS_REQUIRE", std::nullopt);

    const auto subject = executor(row.askpass);
    if (row.extra.empty())
        subject->run({u"status"_s}, u"/repo"_s);
    else
        subject->run({u"rebase"_s}, u"/repo"_s, row.extra);

    // The baseline from which each row states only its differences. It also pins the fixed
    // settings: no terminal prompt, C locale, literal pathspecs and no optional locks.
    std::map<QString, QString> expected{
        {u"PATH"_s, pathPrefix + u"/usr/bin:/bin"_s},
        {u"GIT_TERMINAL_PROMPT"_s, u"0"_s},
        {u"LC_ALL"_s, u"C"_s},
        {u"GIT_LITERAL_PATHSPECS"_s, u"1"_s},
        {u"GIT_OPTIONAL_LOCKS"_s, u"0"_s},
        {u"GIT_ASKPASS"_s, unset},
        {u"SSH_ASKPASS"_s, unset},
        {u"SSH_ASKPASS_REQUIRE"_s, unset},
        {u"DISPLAY"_s, u":5"_s},
        // Every variable the runner does not name passes unchanged.
        {u"HOME"_s, applicationValue("HOME")},
    };
    // Overwrites baseline entries by name, so a row with an empty map expects exactly the
    // baseline.
    for (const auto &[name, value] : row.expected)
        expected[name] = value;
    // Whole maps are compared, so a missing or additional name fails just as a wrong value does.
    EXPECT_EQ(git.lastInvocation().environment, expected);
}

// An unset PATH is replaced by "/usr/bin:/bin", whereas an empty one adds nothing after the
// prefix. DISPLAY becomes ":0" only when there is an askpass program and the application's value
// is unset or empty; ":5" is kept. Extra variables replace single names: PATH "/only" loses the
// prefix too, while in the last row SSH_ASKPASS keeps the runner's value because the extras do not
// mention it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChildEnvironment,
    testing::Values(
        EnvironmentCase{"withoutAskpass",
                        {},
                        QByteArray("/usr/bin:/bin"),
                        QByteArray(":5"),
                        {},
                        {}},
        EnvironmentCase{"applicationPathFollowsThePrefix",
                        {},
                        QByteArray("/home/u/bin:/usr/bin"),
                        QByteArray(":5"),
                        {},
                        {{u"PATH"_s, pathPrefix + u"/home/u/bin:/usr/bin"_s}}},
        EnvironmentCase{"unsetPathGetsTheSystemFolders",
                        {},
                        std::nullopt,
                        QByteArray(":5"),
                        {},
                        {}},
        EnvironmentCase{"emptyPathLeavesThePrefixAlone",
                        {},
                        QByteArray(""),
                        QByteArray(":5"),
                        {},
                        {{u"PATH"_s, pathPrefix}}},
        EnvironmentCase{"withoutAskpassDisplayStaysUnset",
                        {},
                        QByteArray("/usr/bin:/bin"),
                        std::nullopt,
                        {},
                        {{u"DISPLAY"_s, unset}}},
        EnvironmentCase{"emptyAskpassCountsAsNone",
                        u""_s,
                        QByteArray("/usr/bin:/bin"),
                        QByteArray(""),
                        {},
                        {{u"DISPLAY"_s, u""_s}}},
        EnvironmentCase{"askpassKeepsTheUsersDisplay",
                        u"/run/askpass/tovik-askpass.sh"_s,
                        QByteArray("/usr/bin:/bin"),
                        QByteArray(":5"),
                        {},
                        {{u"GIT_ASKPASS"_s, u"/run/askpass/tovik-askpass.sh"_s},
                         {u"SSH_ASKPASS"_s, u"/run/askpass/tovik-askpass.sh"_s},
                         {u"SSH_ASKPASS_REQUIRE"_s, u"force"_s}}},
        EnvironmentCase{"askpassWithEmptyDisplayUsesColonZero",
                        u"/a/askpass.sh"_s,
                        QByteArray("/usr/bin:/bin"),
                        QByteArray(""),
                        {},
                        {{u"GIT_ASKPASS"_s, u"/a/askpass.sh"_s},
                         {u"SSH_ASKPASS"_s, u"/a/askpass.sh"_s},
                         {u"SSH_ASKPASS_REQUIRE"_s, u"force"_s},
                         {u"DISPLAY"_s, u":0"_s}}},
        EnvironmentCase{"askpassWithoutDisplayUsesColonZero",
                        u"/a/askpass.sh"_s,
                        QByteArray("/usr/bin:/bin"),
                        std::nullopt,
                        {},
                        {{u"GIT_ASKPASS"_s, u"/a/askpass.sh"_s},
                         {u"SSH_ASKPASS"_s, u"/a/askpass.sh"_s},
                         {u"SSH_ASKPASS_REQUIRE"_s, u"force"_s},
                         {u"DISPLAY"_s, u":0"_s}}},
        EnvironmentCase{"extraVariablesReplaceLocaleAndTheWholePath",
                        {},
                        QByteArray("/usr/bin:/bin"),
                        QByteArray(":5"),
                        {{u"LC_ALL"_s, u"en_US.UTF-8"_s}, {u"PATH"_s, u"/only"_s}},
                        {{u"LC_ALL"_s, u"en_US.UTF-8"_s}, {u"PATH"_s, u"/only"_s}}},
        EnvironmentCase{"extraVariablesReplaceTheAskpassOnes",
                        u"/a/askpass.sh"_s,
                        QByteArray("/usr/bin:/bin"),
                        std::nullopt,
                        {{u"GIT_ASKPASS"_s, u"/b"_s},
                         {u"SSH_ASKPASS_REQUIRE"_s, u"never"_s},
                         {u"DISPLAY"_s, u":9"_s},
                         {u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}},
                        {{u"GIT_ASKPASS"_s, u"/b"_s},
                         {u"SSH_ASKPASS"_s, u"/a/askpass.sh"_s},
                         {u"SSH_ASKPASS_REQUIRE"_s, u"never"_s},
                         {u"DISPLAY"_s, u":9"_s},
                         {u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}}}),
    rowName<EnvironmentCase>);

// The version query takes none of the additions that run makes: no "-C", no output settings and no
// runner variables, even though this executor has an askpass program.
TEST_F(SubprocessExecutorTest, GitVersionRunsDashDashVersionAloneInTheApplicationsEnvironment)
{
    const ScopedEnvironmentVariable locale("LC_ALL", QByteArray("de_DE.UTF-8"));
    const QString version = executor(u"/a/askpass.sh"_s)->gitVersion();

    EXPECT_EQ(version, QString::fromLatin1(FakeGit::versionLine));
    const FakeGit::Invocation invocation = git.lastInvocation();
    EXPECT_EQ(invocation.args, QStringList{u"--version"_s});
    // Compares with the application's live values, so a variable that is absent there must be
    // absent in the child too. LC_ALL has to arrive as de_DE.UTF-8 and not as "C".
    for (const QString &name : FakeGit::defaultVariables())
        EXPECT_EQ(invocation.environment.at(name), applicationValue(name.toLatin1().constData()))
            << name.toStdString();
}

TEST_F(SubprocessExecutorTest, GitVersionIsTrimmedStdoutWhateverTheExitStatus)
{
    // With answersVersion off, the fake git answers "--version" with this output instead of its
    // standard line. Exit status 3 and the text on standard error are both ignored, and white
    // space is cut at both ends but kept inside the line.
    git.setBehaviour({.out = " \n git version 9.9\t\n\n",
                      .err = "warning: odd\n",
                      .exitCode = 3,
                      .answersVersion = false});
    EXPECT_EQ(executor()->gitVersion(), u"git version 9.9"_s);
}

TEST_F(SubprocessExecutorTest, GitVersionOfAMissingExecutableIsALaunchFailure)
{
    preferences.setValue(u"gitBinaryPath"_s, dir.filePath(u"gone"_s));
    // Built by hand, because executor() would write the fake git's path back into the preference.
    SubprocessExecutor subject(std::nullopt, preferences, isolatedOptions());
    EXPECT_THROW(subject.gitVersion(), ProcessLaunchError);
}

TEST_F(SubprocessExecutorTest, GitVersionLongerThanALineIsALaunchFailure)
{
    // 1025 bytes without a line end. Too much output here is reported as a launch failure, not as
    // the commandFailed that run gives when it goes over a limit.
    git.setBehaviour({.out = QByteArray(1025, 'v'), .answersVersion = false});
    EXPECT_THROW(executor()->gitVersion(), ProcessLaunchError);
}

// The function gets the test's temporary folder, creates a program there if the case needs one,
// and returns the path to try.
struct BadPathCase
{
    const char *name;
    QString (*make)(const QString &folder);
};

class SetGitPathFailure : public SubprocessExecutorTest,
                          public testing::WithParamInterface<BadPathCase>
{
};

// Starts from an executor with a working git, so the test can show that a refused path leaves the
// earlier choice in place.
TEST_P(SetGitPathFailure, IsInvalidGitPathAndChangesNothing)
{
    const auto subject = executor();
    const QString badPath = GetParam().make(dir.path());

    const auto error = errorFrom<GitServiceError>([&] { subject->setGitPath(badPath); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), GitServiceError::Kind::invalidGitPath);
    EXPECT_EQ(error->errorDescription(), u"Invalid git path: "_s + badPath);
    EXPECT_EQ(subject->gitPath(), git.path());
}

// The first script prints a believable version line but exits with 1: setGitPath judges the exit
// status, which gitVersion ignores. The second dies by a signal before it prints anything.
INSTANTIATE_TEST_SUITE_P(
    Paths, SetGitPathFailure,
    testing::Values(
        BadPathCase{"missing", [](const QString &) { return u"/nope"_s; }},
        BadPathCase{"versionExitsNonZero",
                    [](const QString &folder) {
                        const QString path = folder + u"/git-1"_s;
                        FakeGit::writeExecutable(path, "#!/bin/sh\necho 'git version 1'\nexit 1\n");
                        return path;
                    }},
        BadPathCase{"versionKilled",
                    [](const QString &folder) {
                        const QString path = folder + u"/git-killed"_s;
                        FakeGit::writeExecutable(path, "#!/bin/sh\nkill -KILL $$\n");
                        return path;
                    }},
        // A bare name is not looked up along PATH, where a real git would pass.
        BadPathCase{"bareNameIsNotSearched", [](const QString &) { return u"git"_s; }}),
    rowName<BadPathCase>);

// Accepting a path costs exactly one "--version" start. Later runs trust the result and go
// straight to the command.
TEST_F(SubprocessExecutorTest, SetGitPathUsesAPathThatPassesWithoutTestingItAgain)
{
    const auto subject = executor();
    FakeGit chosen;

    subject->setGitPath(chosen.path());

    EXPECT_EQ(chosen.lastInvocation().args, QStringList{u"--version"_s});
    EXPECT_EQ(subject->gitPath(), chosen.path());
    // Changed only after setGitPath, whose check needed the fake git's normal answer to
    // "--version".
    chosen.setBehaviour({.out = "ok\n", .exitCode = 0, .answersVersion = false});
    EXPECT_EQ(subject->run({u"status"_s}, u"/repo"_s), u"ok\n"_s);
    // One start for the check and one for status; asking for gitPath in between started nothing.
    EXPECT_EQ(chosen.invocationCount(), 2);
    // The program from the preference was replaced without ever being started, so neither
    // construction nor setGitPath tested it.
    EXPECT_EQ(git.invocationCount(), 0);
}

// Leaves gitBinaryPath unset, which is what makes the executor search for a git at all.
class Discovery : public testing::Test
{
protected:
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"prefs.ini"_s)};
    // The same scripted program plays "which" here. The space and the line end around the path
    // must be trimmed away.
    FakeGit which{{.out = " /found/by/which/git\n"}};

    // Without candidates the search goes straight to the lookup, so a test can count searches by
    // counting its starts.
    SubprocessExecutor::Options options(const QStringList &candidates = {})
    {
        SubprocessExecutor::Options result = isolatedOptions(which.path());
        result.candidates = candidates;
        return result;
    }
};

// What stands in each place the search looks at, which path must win, and how often the lookup may
// be started to find it.
struct DiscoveryCase
{
    const char *name;
    // What stands at the two fixed places: "" nothing, "x" an executable file, "f" a plain
    // file, "d" a folder.
    const char *first;
    const char *second;
    FakeGit::Behaviour which;
    // Points the lookup at a path where nothing exists, so it cannot start and whichRuns has to be
    // 0.
    bool whichMissing;
    const char *expected; // "first", "second" or a path
    int whichRuns;
};

class DiscoveryOrder : public Discovery, public testing::WithParamInterface<DiscoveryCase>
{
};

TEST_P(DiscoveryOrder, TakesTheFirstExecutableCandidateThenWhichThenUsrBinGit)
{
    const DiscoveryCase &row = GetParam();
    // Returns the candidate's path in every case, including "" where only the surrounding folder
    // is made. The executor is therefore always given two candidates, and the row decides what is
    // found there.
    const auto place = [&](const char *what, const QString &folder) {
        QDir().mkpath(dir.filePath(folder));
        const QString path = dir.filePath(folder + u"/git"_s);
        // Wrapped so that == compares text; on two const char pointers it would compare addresses.
        // The expected value is wrapped below for the same reason.
        const QByteArray kind(what);
        if (kind == "x") {
            // The script prints nothing, so a candidate is accepted without having to produce a
            // version line.
            FakeGit::writeExecutable(path, "#!/bin/sh\n");
        } else if (kind == "f") {
            QFile file(path);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a lambda that
            // returns a value.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        } else if (kind == "d") {
            // A folder normally carries execute permission bits as well, so a check of permissions
            // alone would accept it.
            QDir().mkpath(path);
        }
        return path;
    };
    const QString first = place(row.first, u"first"_s);
    const QString second = place(row.second, u"second"_s);
    which.setBehaviour(row.which);
    SubprocessExecutor::Options discoveryOptions = options({first, second});
    if (row.whichMissing)
        discoveryOptions.whichPath = dir.filePath(u"no-which"_s);
    SubprocessExecutor subject(std::nullopt, preferences, discoveryOptions);

    const QByteArray wanted(row.expected);
    const QString expected = wanted == "first"    ? first
                             : wanted == "second" ? second
                                                  : QString::fromUtf8(wanted);
    EXPECT_EQ(subject.gitPath(), expected);
    EXPECT_EQ(which.invocationCount(), row.whichRuns);
    if (row.whichRuns > 0) {
        // The lookup runs in the application's environment, untouched.
        const FakeGit::Invocation invocation = which.lastInvocation();
        EXPECT_EQ(invocation.args, QStringList{u"git"_s});
        // The bare application PATH, without the prefix that run puts in front of it.
        EXPECT_EQ(invocation.environment.at(u"PATH"_s), applicationValue("PATH"));
        EXPECT_EQ(invocation.environment.at(u"GIT_TERMINAL_PROMPT"_s),
                  applicationValue("GIT_TERMINAL_PROMPT"));
    }
}

// An executable candidate ends the search before the lookup starts. A plain file and a folder are
// both passed over, after which " \t/found/git \n\n" gives "/found/git". When the lookup exits
// with 1, dies by a signal or prints 1025 bytes, its output is dropped, so "/w" is not used and
// "/usr/bin/git" is the last resort, as it is when the lookup cannot start.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiscoveryOrder,
    testing::Values(
        DiscoveryCase{"firstCandidate", "x", "x", {.out = "/w\n"}, false, "first", 0},
        DiscoveryCase{"secondCandidate", "", "x", {.out = "/w\n"}, false, "second", 0},
        DiscoveryCase{"whichTrimmed", "f", "d", {.out = " \t/found/git \n\n"}, false, "/found/git",
                      1},
        DiscoveryCase{"whichFails", "", "", {.out = "/w\n", .exitCode = 1}, false, "/usr/bin/git",
                      1},
        DiscoveryCase{"whichKilled", "", "", {.out = "/w\n", .killsItself = true}, false,
                      "/usr/bin/git", 1},
        DiscoveryCase{"whichTooLong", "", "", {.out = QByteArray(1025, 'w')}, false, "/usr/bin/git",
                      1},
        DiscoveryCase{"whichMissing", "", "", {}, true, "/usr/bin/git", 0}),
    rowName<DiscoveryCase>);

// The search result is kept between calls. An explicit path takes its place without a search, and
// nullopt discards it, so that a git installed in the meantime can be found.
TEST_F(Discovery, RunsOnceAndAgainOnlyAfterAReset)
{
    SubprocessExecutor subject(std::nullopt, preferences, options());
    FakeGit chosen;

    EXPECT_EQ(subject.gitPath(), u"/found/by/which/git"_s);
    EXPECT_EQ(subject.gitPath(), u"/found/by/which/git"_s);
    EXPECT_EQ(which.invocationCount(), 1);

    subject.setGitPath(chosen.path());
    EXPECT_EQ(subject.gitPath(), chosen.path());
    EXPECT_EQ(which.invocationCount(), 1);

    // A different answer from now on tells a fresh search apart from the old result being returned
    // again.
    which.setBehaviour({.out = "/installed/meanwhile/git\n"});
    subject.setGitPath(std::nullopt);
    EXPECT_EQ(subject.gitPath(), u"/installed/meanwhile/git"_s);
    EXPECT_EQ(which.invocationCount(), 2);
}

TEST_F(Discovery, AnEmptyPreferenceCountsAsNone)
{
    preferences.setValue(u"gitBinaryPath"_s, u""_s);
    SubprocessExecutor subject(std::nullopt, preferences, options());
    EXPECT_EQ(subject.gitPath(), u"/found/by/which/git"_s);
}

// The path does not exist and is still returned, so the preference skips both the check and the
// search. It is changed before the first gitPath call to show that reading it is not put off until
// then.
TEST_F(Discovery, ThePreferenceIsUsedUntestedAndReadOnlyAtConstruction)
{
    preferences.setValue(u"gitBinaryPath"_s, u"/custom/git"_s);
    SubprocessExecutor subject(std::nullopt, preferences, options());
    preferences.setValue(u"gitBinaryPath"_s, u"/changed/git"_s);

    EXPECT_EQ(subject.gitPath(), u"/custom/git"_s);
    EXPECT_EQ(which.invocationCount(), 0);
}

// Two threads ask for the path while no result exists yet. One lookup has to serve both, and
// neither may return an empty or unfinished answer.
TEST_F(Discovery, CallersThatArriveTogetherShareOneSearch)
{
    ProcessGate gate(dir.filePath(u"gate"_s));
    which.setBehaviour({.out = "/found/by/which/git\n", .gate = gate.path()});
    SubprocessExecutor subject(std::nullopt, preferences, options());

    // Counts both threads in before either goes on, so that the two calls start as close together
    // as possible.
    std::latch together(2);
    // Each thread writes only its own slot, and the slots are read after wait() has returned, so
    // no lock is needed.
    QString results[2];
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop variable changes while the threads run;
        // everything else is shared by reference and has to outlive them.
        threads[i].reset(QThread::create([&, i] {
            together.arrive_and_wait();
            results[i] = subject.gitPath();
        }));
        threads[i]->start();
    }
    // The lookup waits at the gate while the other caller, let go by the same latch, comes in.
    gate.waitForChild();
    // Enough for a second lookup too, so a fault shows as a count rather than a hang.
    gate.release(2);
    // Both threads must have ended before the results are read and before the locals they refer to
    // go away. Destroying a QThread that is still running aborts the program.
    for (auto &thread : threads)
        thread->wait();

    EXPECT_EQ(results[0], u"/found/by/which/git"_s);
    EXPECT_EQ(results[1], u"/found/by/which/git"_s);
    EXPECT_EQ(which.invocationCount(), 1);
}

// Guards against a lock held for the whole length of a run, which would let one slow fetch block
// other runs and even a plain question for the path.
TEST_F(SubprocessExecutorTest, RunsProceedTogetherAndLeaveTheExecutorFree)
{
    git.setBehaviour({.out = "done\n"});
    const auto subject = executor();
    // A gate for each child, so the test can tell that both have arrived and not just one of them
    // twice.
    ProcessGate gateA(dir.filePath(u"gate-a"_s));
    ProcessGate gateB(dir.filePath(u"gate-b"_s));
    ProcessGate *gates[2] = {&gateA, &gateB};

    QString results[2];
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&, i] {
            // The gate travels as an extra variable of the single run. Both children share one
            // fake git and its behaviour, so a gate set there could not differ between them.
            results[i] = subject->run({u"fetch"_s}, u"/repo-"_s + QString::number(i),
                                      {{u"TOVIK_FAKE_GIT_GATE"_s, gates[i]->path()}});
        }));
        threads[i]->start();
    }
    // Both children wait at their gates at the same time...
    gateA.waitForChild();
    // Reached only once the second child has started as well, while the first is still held; an
    // executor that ran them in turn would not get this far.
    gateB.waitForChild();
    // ...and the executor still answers while they run.
    EXPECT_EQ(subject->gitPath(), git.path());
    gateA.release();
    gateB.release();
    for (auto &thread : threads)
        thread->wait();

    EXPECT_EQ(results[0], u"done\n"_s);
    EXPECT_EQ(results[1], u"done\n"_s);
}

// Shows with real git what the optional-locks variable achieves: a status run in the background
// does not write to a repository the user may be working in.
TEST(SubprocessExecutorWithRealGit, StatusLeavesTheIndexUntouched)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "one\n");
    repo.commitAll(u"base"_s);
    {
        // The same content with a newer time: a status that may lock would record the new time.
        QFile file(repo.filePath(u"a.txt"_s));
        // ReadWrite keeps the content, where WriteOnly would truncate the file. The file must be
        // open for its time to be set, and the block closes it before git looks at it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One hour ahead, so the time surely differs from the one stored in the index. Git then
        // has to compare the content, finds it equal, and would like to store the new time.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
    }
    // Taken after the time was changed, so any difference found later comes from the status run
    // alone.
    const QByteArray before = repo.read(u".git/index"_s);
    // Uses neither the fake git nor the isolated options, so a real git has to be available.
    auto executor = std::make_shared<SubprocessExecutor>(Preferences::shared());

    // Empty because the content still matches the commit: the newer time alone does not make the
    // file modified.
    EXPECT_EQ(executor->run({u"status"_s, u"--porcelain=v2"_s}, repo.path()), u""_s);
    EXPECT_EQ(repo.read(u".git/index"_s), before);

    // Without the runner's variables the same status rewrites the index.
    repo.git({u"status"_s, u"--porcelain=v2"_s});
    // The counter-check: it proves that the prepared state really provokes a write, without which
    // the equality above could hold for no good reason.
    EXPECT_NE(repo.read(u".git/index"_s), before);
}
