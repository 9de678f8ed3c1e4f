/*
 * Checks that a config service turns get, set and unset calls into exact git argument lists, and
 * turns git's answers or failures back into values or exceptions. A fake executor takes the place
 * of git: a test scripts its output, failure or hook, calls the service, waits on the returned
 * future, then reads the recorded calls. Table-driven rows cover arguments, output trimming and
 * error passing. The last tests use gates to hold a call inside the executor, which shows that
 * reads overlap and that a running call survives the service's destruction.
 */
#include "Services/NativeGitConfigService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

RepoEntry repoAt(const QString &path)
{
    RepoEntry entry;
    entry.path = path;
    return entry;
}

// Members are initialised in declaration order, so the executor has to stay above the service that
// is built from it. The test keeps its own shared pointer to script answers and read the calls.
struct Fixture
{
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitConfigService config{fake};
};

// Waits for a future and hands back the exception it carries, if any.
template <class Future>
std::exception_ptr failureOf(Future future)
{
    // A future rethrows its stored exception when waited on. Keeping it as an exception_ptr lets
    // the caller both compare and rethrow it after this function returns. Null means success, so
    // callers assert on the result before they rethrow it: rethrowing null is undefined.
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The type and text of an error, to tell whether it arrived unchanged.
std::pair<std::string, QString> describe(const std::exception_ptr &error)
{
    // typeid on the caught reference gives the dynamic type, so two errors with equal text but
    // different classes still compare unequal. Errors outside LocalizedError all become the same
    // "unknown" pair, so rows compared this way need to hold LocalizedErrors.
    try {
        std::rethrow_exception(error);
    } catch (const LocalizedError &e) {
        return {typeid(e).name(), e.errorDescription()};
    } catch (...) {
        return {"unknown", {}};
    }
}

// --- Argument lists and folder

struct CommandCase
{
    const char *name;
    // Has to wait for its own future before it returns, because the test reads the recorded calls
    // straight afterwards.
    std::function<void(NativeGitConfigService &)> call;
    QStringList args;
    QString directory;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of its raw bytes.
    friend void PrintTo(const CommandCase &row, std::ostream *os) { *os << row.name; }
};

class ConfigCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(ConfigCommand, PassesKeyAndValueUnchangedInTheChosenFolder)
{
    Fixture f;
    GetParam().call(f.config);

    const QList<FakeGitExecutor::Call> calls = f.fake->calls();
    // Fatal on purpose: the next lines index the first call, which does not exist if nothing ran.
    // It also shows that one operation costs one git run.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].args, GetParam().args);
    EXPECT_EQ(calls[0].repoPath, GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigCommand,
    testing::Values(
        CommandCase{"getGlobalWithoutRepositoryRunsInRoot",
                    [](NativeGitConfigService &c) {
                        // With no repository given, the command still needs a folder to run in,
                        // and the row expects the root folder.
                        c.get(u"user.name"_s, GitConfigScope::global, std::nullopt).waitForFinished();
                    },
                    {u"config"_s, u"--global"_s, u"user.name"_s},
                    u"/"_s},
        CommandCase{"getSystem",
                    [](NativeGitConfigService &c) {
                        c.get(u"core.editor"_s, GitConfigScope::system, std::nullopt).waitForFinished();
                    },
                    {u"config"_s, u"--system"_s, u"core.editor"_s},
                    u"/"_s},
        CommandCase{"getLocalRunsInTheRepository",
                    [](NativeGitConfigService &c) {
                        c.get(u"user.email"_s, GitConfigScope::local, repoAt(u"/work/my repo"_s))
                            .waitForFinished();
                    },
                    {u"config"_s, u"--local"_s, u"user.email"_s},
                    u"/work/my repo"_s},
        CommandCase{"setKeepsSpacesAndDashesAsOneArgument",
                    [](NativeGitConfigService &c) {
                        // The value begins with a space and something like an option, and holds
                        // quotes. It must arrive as one list element, with nothing split, trimmed
                        // or escaped: four arguments in all, the last equal to the input.
                        c.set(u"user.name"_s, u" --global Ada \"L\" "_s, GitConfigScope::global,
                              std::nullopt)
                            .waitForFinished();
                    },
                    {u"config"_s, u"--global"_s, u"user.name"_s, u" --global Ada \"L\" "_s},
                    u"/"_s},
        CommandCase{"setEmptyValue",
                    [](NativeGitConfigService &c) {
                        // An empty value must still be sent as a fourth argument. If it were
                        // dropped, the command would be "config --local core.sshCommand", which
                        // reads the key instead of writing it.
                        c.set(u"core.sshCommand"_s, QString(), GitConfigScope::local, repoAt(u"/r"_s))
                            .waitForFinished();
                    },
                    {u"config"_s, u"--local"_s, u"core.sshCommand"_s, QString()},
                    u"/r"_s},
        CommandCase{"keyIsNotChecked",
                    [](NativeGitConfigService &c) {
                        // The key starts with a dash and holds a space and a line break, yet goes
                        // through as given: the service leaves judging keys to git.
                        c.set(u"-x y\n"_s, u"v"_s, GitConfigScope::system, std::nullopt)
                            .waitForFinished();
                    },
                    {u"config"_s, u"--system"_s, u"-x y\n"_s, u"v"_s},
                    u"/"_s},
        CommandCase{"unset",
                    [](NativeGitConfigService &c) {
                        // The flag stands between the scope and the key, unlike get and set, which
                        // put the key directly after the scope.
                        c.unset(u"gpg.program"_s, GitConfigScope::global, std::nullopt)
                            .waitForFinished();
                    },
                    {u"config"_s, u"--global"_s, u"--unset"_s, u"gpg.program"_s},
                    u"/"_s},
        CommandCase{"unsetInRepository",
                    [](NativeGitConfigService &c) {
                        c.unset(u"commit.gpgsign"_s, GitConfigScope::local, repoAt(u"/r"_s))
                            .waitForFinished();
                    },
                    {u"config"_s, u"--local"_s, u"--unset"_s, u"commit.gpgsign"_s},
                    u"/r"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// --- What get makes of git's output

struct OutputCase
{
    const char *name;
    QString output;
    std::optional<QString> value;

    friend void PrintTo(const OutputCase &row, std::ostream *os) { *os << row.name; }
};

class ConfigValue : public testing::TestWithParam<OutputCase> {};

TEST_P(ConfigValue, TrimsOnlyLineBreaks)
{
    Fixture f;
    f.fake->setDefaultOutput(GetParam().output);
    EXPECT_EQ(f.config.get(u"k.k"_s, GitConfigScope::global, std::nullopt).result(), GetParam().value);
}

// Line breaks are stripped from both ends and nothing else is: " v \n" gives " v ", while "a\nb\n"
// gives "a\nb" because the first break is inside. Absence is decided after stripping, so "\n"
// becomes nullopt, but "  \n" leaves two spaces and counts as a value.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigValue,
    testing::Values(OutputCase{"lineFeed", u"v\n"_s, u"v"_s},
                    OutputCase{"carriageReturnLineFeed", u"v\r\n"_s, u"v"_s},
                    OutputCase{"spacesStay", u" v \n"_s, u" v "_s},
                    OutputCase{"tabsStay", u"\tv\t\n"_s, u"\tv\t"_s},
                    OutputCase{"bothEnds", u"\n\r\u000B\u000Cv\u0085\u2028\u2029"_s, u"v"_s},
                    OutputCase{"innerLineBreakStays", u"a\nb\n"_s, u"a\nb"_s},
                    OutputCase{"emptyIsAbsent", u""_s, std::nullopt},
                    OutputCase{"onlyLineBreaksIsAbsent", u"\n"_s, std::nullopt},
                    OutputCase{"onlySpacesIsAValue", u"  \n"_s, u"  "_s}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Failures

TEST(NativeGitConfigService, GetReadsAFailedCommandAsNotSet)
{
    Fixture f;
    f.fake->setDefaultFailure(GitServiceError::commandFailed(u"config"_s, QString()));
    EXPECT_EQ(f.config.get(u"user.name"_s, GitConfigScope::global, std::nullopt).result(), std::nullopt);
}

// Only a failed command means "not set"; a runner that could not start git, or any other error,
// must reach the settings, or they would load empty fields and later remove the user's values.
struct GetFailureCase
{
    const char *name;
    std::exception_ptr error;

    friend void PrintTo(const GetFailureCase &row, std::ostream *os) { *os << row.name; }
};

class ConfigGetFailure : public testing::TestWithParam<GetFailureCase> {};

TEST_P(ConfigGetFailure, IsThrownUnchanged)
{
    auto fake = std::make_shared<FakeGitExecutor>();
    // The hook rethrows the row's exception from inside the executor's call, so one test body can
    // deliver errors of different classes.
    fake->setOnCall([error = GetParam().error](const FakeGitExecutor::Call &) {
        std::rethrow_exception(error);
    });
    NativeGitConfigService config(fake);

    const std::exception_ptr thrown =
        failureOf(config.get(u"user.name"_s, GitConfigScope::global, std::nullopt));
    // Must be fatal, since describe would otherwise rethrow a null pointer.
    ASSERT_TRUE(thrown);
    EXPECT_EQ(describe(thrown), describe(GetParam().error));
}

// Three of the rows are GitServiceErrors, the same class as the failed command that get reads as
// "not set". Catching by class alone would swallow them, so get has to look at the kind of error.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigGetFailure,
    testing::Values(
        GetFailureCase{"launchFailure",
                       std::make_exception_ptr(ProcessLaunchError(u"No such file or directory"_s))},
        GetFailureCase{"gitNotFound", std::make_exception_ptr(GitServiceError::gitNotFound())},
        GetFailureCase{"invalidGitPath",
                       std::make_exception_ptr(GitServiceError::invalidGitPath(u"/nope"_s))},
        GetFailureCase{"parseFailed",
                       std::make_exception_ptr(GitServiceError::parseFailed(u"config"_s, u"x"_s))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NativeGitConfigService, SetAndUnsetPassOnEveryFailure)
{
    Fixture f;
    f.fake->setDefaultFailure(GitServiceError::commandFailed(u"config"_s, u"error: key does not contain a section\n"_s));

    // The braced list is built before the loop body runs, so both operations have been started by
    // the time the first one is waited on. Each then has to carry its own failure.
    for (const auto &future :
         {f.config.set(u"nosection"_s, u"v"_s, GitConfigScope::global, std::nullopt),
          f.config.unset(u"user.name"_s, GitConfigScope::global, std::nullopt)}) {
        const std::exception_ptr thrown = failureOf(future);
        ASSERT_TRUE(thrown);
        EXPECT_THROW(std::rethrow_exception(thrown), GitServiceError);
    }

    // A second executor keeps the two call counts apart: two operations on each, hence two calls
    // on each when nothing is repeated.
    auto launch = std::make_shared<FakeGitExecutor>();
    launch->setDefaultFailure(ProcessLaunchError(u"Permission denied"_s));
    NativeGitConfigService config(launch);
    EXPECT_THROW(config.set(u"a.b"_s, u"v"_s, GitConfigScope::global, std::nullopt).waitForFinished(),
                 ProcessLaunchError);
    EXPECT_THROW(config.unset(u"a.b"_s, GitConfigScope::global, std::nullopt).waitForFinished(),
                 ProcessLaunchError);
    // Nothing is retried.
    EXPECT_EQ(f.fake->calls().size(), 2);
    EXPECT_EQ(launch->calls().size(), 2);
}

TEST(NativeGitConfigService, WritesNoLogLines)
{
    // Created before the fixture, so that building the service is recorded along with the three
    // operations.
    RecordingLogSink sink;
    Fixture f;
    f.fake->setDefaultOutput(u"v\n"_s);
    f.config.get(u"a.b"_s, GitConfigScope::global, std::nullopt).waitForFinished();
    f.config.set(u"a.b"_s, u"v"_s, GitConfigScope::global, std::nullopt).waitForFinished();
    f.config.unset(u"a.b"_s, GitConfigScope::global, std::nullopt).waitForFinished();
    EXPECT_TRUE(sink.records().isEmpty());
}

// Calls are not queued behind one another: a read finishes while another is held inside git.
TEST(NativeGitConfigService, CallsOverlap)
{
    Fixture f;
    Gate held;
    Gate entered;
    f.fake->setOnCall([waiter = held.waiter(), &entered](const FakeGitExecutor::Call &call) {
        // Only the slow key is held; the fast read passes through the same hook without stopping.
        if (call.args.last() == u"slow.key"_s) {
            entered.open();
            waiter.wait();
        }
    });
    f.fake->answer({u"config"_s, u"--global"_s, u"slow.key"_s}, u"slow\n"_s);
    f.fake->answer({u"config"_s, u"--global"_s, u"fast.key"_s}, u"fast\n"_s);

    auto slow = f.config.get(u"slow.key"_s, GitConfigScope::global, std::nullopt);
    // The second read may start only once the first is known to be inside the executor. Otherwise
    // the fast one could finish before the slow one began, and the test would show no overlap.
    ASSERT_TRUE(entered.waitOpened());
    auto fast = f.config.get(u"fast.key"_s, GitConfigScope::global, std::nullopt);
    // Asserted before result() is called: if reads were queued, result() would block for good,
    // because the gate opens only further down.
    ASSERT_TRUE(settles(fast));
    EXPECT_EQ(fast.result(), u"fast"_s);
    EXPECT_FALSE(slow.isFinished());

    held.open();
    EXPECT_EQ(slow.result(), u"slow"_s);
}

// A call still running when the service is gone finishes on its own.
TEST(NativeGitConfigService, ACallOutlivesTheService)
{
    auto fake = std::make_shared<FakeGitExecutor>();
    fake->setDefaultOutput(u"v\n"_s);
    Gate held;
    Gate entered;
    fake->setOnCall([waiter = held.waiter(), &entered](const FakeGitExecutor::Call &) {
        entered.open();
        waiter.wait();
    });
    // Declared outside the inner block so that the future is still there after the service is
    // destroyed.
    QFuture<std::optional<QString>> pending;
    {
        NativeGitConfigService config(fake);
        pending = config.get(u"a.b"_s, GitConfigScope::global, std::nullopt);
        // Makes sure that the call is under way when the block ends, so the service goes away in
        // the middle of it and not before it.
        ASSERT_TRUE(entered.waitOpened());
    }
    held.open();
    EXPECT_EQ(pending.result(), u"v"_s);
}

} // namespace
