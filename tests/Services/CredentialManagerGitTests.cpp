#include "Services/CredentialManager.h"

#include "Models/CredentialDeclinedError.h"
#include "Models/GitServiceError.h"
#include "Services/AskpassRuns.h"
#include "Services/GitThreadPool.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/PasswordRemote.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempRepo.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// `git credential fill` for one host, asking through the bridge's script and nothing else: the
// test environment has no credential helper and no terminal prompt.
std::unique_ptr<QProcess> startCredentialFill(const CredentialManager &manager, const QString &host)
{
    auto git = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"GIT_ASKPASS"_s, manager.askpassScriptPath());
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    environment.remove(u"SSH_ASKPASS"_s);
    git->setProcessEnvironment(environment);
    // A group of its own, as the process runner gives every git.
    git->setChildProcessModifier([] { ::setpgid(0, 0); });
    git->start(u"git"_s, {u"credential"_s, u"fill"_s});
    git->write("protocol=https\nhost=" + host.toUtf8() + "\n\n");
    git->closeWriteChannel();
    return git;
}

bool finished(const QProcess &process)
{
    return process.state() == QProcess::NotRunning;
}

// Plays the user: answers each question shown on a later turn of the event loop, as a sheet
// would, from a table of answers; a question without an answer is cancelled.
class User
{
public:
    User(CredentialManager &manager, QHash<QString, QString> answers)
        : m_manager(manager), m_answers(std::move(answers))
    {
        QObject::connect(&manager, &CredentialManager::promptMessageChanged, &m_context,
                         [this](const QString &text) {
                             if (!text.isEmpty())
                                 m_messages.append(text);
                         });
        QObject::connect(&manager, &CredentialManager::isShowingPromptChanged, &m_context,
                         [this](bool showing) {
                             if (showing)
                                 answer();
                         }, Qt::QueuedConnection);
    }

    // Every question shown, in order.
    QStringList messages() const { return m_messages; }

private:
    void answer()
    {
        if (!m_manager.isShowingPrompt())
            return;
        const QString prompt = m_manager.promptMessage();
        if (!m_answers.contains(prompt)) {
            m_manager.cancelCredential();
            return;
        }
        m_manager.setUserInput(m_answers.value(prompt));
        m_manager.submitCredential();
    }

    CredentialManager &m_manager;
    QHash<QString, QString> m_answers;
    QStringList m_messages;
    QObject m_context;
};

class BridgeWithGit : public testing::Test
{
protected:
    void TearDown() override
    {
        if (manager) {
            manager->stop();
            EXPECT_TRUE(manager->waitForListenerToEnd(60s));
        }
        Log::setShowsPrivateData(false);
    }

    RecordingLogSink sink;
    std::unique_ptr<CredentialManager> manager;
};

} // namespace

struct RequestRow
{
    std::string name;
    QString temporaryFolder; // a folder of this name becomes TMPDIR; empty: the usual one
    QString password;
};

void PrintTo(const RequestRow &row, std::ostream *os)
{
    *os << row.name;
}

class SingleRequest : public BridgeWithGit, public testing::WithParamInterface<RequestRow> {};

TEST_P(SingleRequest, ReachesTheUserAndGitGetsTheAnswers)
{
    const RequestRow &row = GetParam();
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    std::optional<ScopedEnvironmentVariable> temporary;
    if (!row.temporaryFolder.isEmpty()) {
        const QString folder = parent.path() + u'/' + row.temporaryFolder;
        ASSERT_TRUE(QDir().mkpath(folder));
        temporary.emplace("TMPDIR", QFile::encodeName(folder));
    }
    Log::setShowsPrivateData(true);
    manager = std::make_unique<CredentialManager>();
    manager->start();
    const QString directory = manager->pipeDirectory();
    ASSERT_TRUE(directory.startsWith(QDir::tempPath() + u"/tovik-askpass-"_s));

    QFile script(manager->askpassScriptPath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString quoted = directory;
    quoted.replace(u"'"_s, u"'\\''"_s);
    EXPECT_TRUE(script.readAll().contains((u"\nPROMPT_PIPE='"_s + quoted + u"/prompt'\n"_s).toUtf8()));

    User user(*manager, {{u"Username for 'https://example.com':"_s, u"alice"_s},
                         {u"Password for 'https://alice@example.com':"_s, row.password}});
    auto git = startCredentialFill(*manager, u"example.com"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*git); }));

    EXPECT_EQ(git->exitCode(), 0) << git->readAllStandardError().toStdString();
    EXPECT_EQ(git->readAllStandardOutput(),
              "protocol=https\nhost=example.com\nusername=alice\npassword=" + row.password.toUtf8() + "\n");
    EXPECT_EQ(user.messages(), (QStringList{u"Username for 'https://example.com':"_s,
                                            u"Password for 'https://alice@example.com':"_s}));
    EXPECT_FALSE(manager->isShowingPrompt());
    EXPECT_TRUE(sink.lines(u"auth"_s).contains(
        u"submitCredential: sending response (length=%1)"_s.arg(row.password.size())));
    for (const auto &record : sink.records())
        EXPECT_FALSE(record.text.contains(u"s3cret"_s)) << record.text.toStdString();

    manager->stop();
    EXPECT_TRUE(manager->waitForListenerToEnd(60s));
    EXPECT_FALSE(QFileInfo::exists(directory));
}

INSTANTIATE_TEST_SUITE_P(Rows, SingleRequest, testing::Values(
    RequestRow{"plain", QString(), u"s3cret"_s},
    RequestRow{"option_like_password", QString(), u"-n"_s},
    RequestRow{"quote_in_temporary_folder", u"it's here"_s, u"s3cret"_s},
    RequestRow{"shell_characters_in_temporary_folder", u"$HOME `id` \\ \"x\""_s, u"-e"_s}),
    [](const auto &info) { return info.param.name; });

// Several repositories can fetch at once: each git must get the answers to its own questions,
// and the user must always see one whole question.
TEST_F(BridgeWithGit, TwoRequestsAtOnceEachGetTheirOwnAnswers)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    const QHash<QString, QString> answers{
        {u"Username for 'https://a.example':"_s, u"ann"_s},
        {u"Password for 'https://ann@a.example':"_s, u"pass-a"_s},
        {u"Username for 'https://b.example':"_s, u"bob"_s},
        {u"Password for 'https://bob@b.example':"_s, u"pass-b"_s},
    };
    User user(*manager, answers);
    auto a = startCredentialFill(*manager, u"a.example"_s);
    auto b = startCredentialFill(*manager, u"b.example"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*a) && finished(*b); }));

    EXPECT_EQ(a->readAllStandardOutput(), QByteArray("protocol=https\nhost=a.example\nusername=ann\npassword=pass-a\n"));
    EXPECT_EQ(b->readAllStandardOutput(), QByteArray("protocol=https\nhost=b.example\nusername=bob\npassword=pass-b\n"));
    EXPECT_EQ(user.messages().size(), 4);
    for (const QString &message : user.messages())
        EXPECT_TRUE(answers.contains(message)) << message.toStdString();
}

// Cancel ends the git that asked at its question, with nothing answered, instead of letting it
// go on to the next one; however often the user cancels, the next git asks again.
TEST_F(BridgeWithGit, CancelEndsTheAskingGitAndTheNextOneAsksAgain)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    {
        User user(*manager, {});
        for (int round = 0; round < 3; ++round) {
            auto git = startCredentialFill(*manager, u"example.com"_s);
            ASSERT_TRUE(serveEventsUntil([&] { return finished(*git); }));
            EXPECT_NE(git->exitCode(), 0);
            EXPECT_FALSE(git->readAllStandardOutput().contains("username=")) << round;
        }
        EXPECT_EQ(user.messages(), QStringList(3, u"Username for 'https://example.com':"_s));
    }
    EXPECT_TRUE(manager->hasListener());
    EXPECT_TRUE(sink.lines(u"auth"_s, Log::Level::error).isEmpty());

    User user(*manager, {{u"Username for 'https://example.com':"_s, u"alice"_s},
                         {u"Password for 'https://alice@example.com':"_s, u"s3cret"_s}});
    auto next = startCredentialFill(*manager, u"example.com"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*next); }));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_TRUE(next->readAllStandardOutput().contains("username=alice\npassword=s3cret\n"));
}

// The git that asked is ended (its operation was cancelled) while its question is shown: the
// question is taken down without counting as the user's cancel, and the next one still comes.
TEST_F(BridgeWithGit, AQuestionWhoseGitHasEndedIsTakenDown)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    auto git = startCredentialFill(*manager, u"example.com"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return manager->isShowingPrompt(); }));

    // git and the askpass script it started, as a cancelled run ends them.
    ::kill(-pid_t(git->processId()), SIGKILL);
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*git); }));
    EXPECT_TRUE(serveEventsUntil([&] { return !manager->isShowingPrompt(); }, 30s));
    EXPECT_EQ(manager->consecutiveCancels(), 0);
    EXPECT_EQ(manager->promptMessage(), QString());

    User user(*manager, {{u"Username for 'https://example.org':"_s, u"alice"_s},
                         {u"Password for 'https://alice@example.org':"_s, u"s3cret"_s}});
    auto next = startCredentialFill(*manager, u"example.org"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*next); }));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_TRUE(next->readAllStandardOutput().contains("password=s3cret"));
}

TEST_F(BridgeWithGit, StopWhileAQuestionIsShownLetsGitEnd)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    const QString directory = manager->pipeDirectory();
    auto git = startCredentialFill(*manager, u"example.com"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return manager->isShowingPrompt(); }));

    manager->stop();
    ASSERT_TRUE(serveEventsUntil([&] { return finished(*git); }));
    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::error),
              QStringList{u"stop: resuming pending continuation with empty string (prompt was in-flight)"_s});
    EXPECT_TRUE(manager->waitForListenerToEnd(60s));
    EXPECT_FALSE(QFileInfo::exists(directory));
}


TEST_F(BridgeWithGit, TheProcessRunnerAsksThroughTheBridge)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    PasswordRemote remote;
    ASSERT_NE(remote.port(), 0);
    const QString url = u"http://127.0.0.1:%1/r.git"_s.arg(remote.port());
    const QString host = u"127.0.0.1:%1"_s.arg(remote.port());
    User user(*manager, {{u"Username for 'http://%1':"_s.arg(host), u"alice"_s},
                         {u"Password for 'http://alice@%1':"_s.arg(host), u"s3cret"_s}});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    auto executor = std::make_shared<SubprocessExecutor>(manager->askpassScriptPath(), Preferences::shared());
    // A proxy of the machine's must not stand between git and the local server.
    const std::map<QString, QString> noProxy{{u"no_proxy"_s, u"*"_s}, {u"NO_PROXY"_s, u"*"_s}};
    QFuture<QString> run = QtConcurrent::run(gitThreadPool(), [executor, url, path = folder.path(), noProxy] {
        return executor->run({u"ls-remote"_s, url}, path, noProxy);
    });
    ASSERT_TRUE(serveEventsUntil([&] { return run.isFinished(); }));

    EXPECT_THROW(run.result(), GitServiceError);
    EXPECT_EQ(user.messages(), (QStringList{u"Username for 'http://%1':"_s.arg(host),
                                            u"Password for 'http://alice@%1':"_s.arg(host)}));
    ASSERT_GE(remote.authorizations().size(), 2);
    EXPECT_EQ(remote.authorizations().first(), QByteArray());
    EXPECT_EQ(remote.authorizations().last(), QByteArray("Basic YWxpY2U6czNjcmV0"));
}

namespace {

// A proxy of the machine's must not stand between git and the local server.
const std::map<QString, QString> noProxy{{u"no_proxy"_s, u"*"_s}, {u"NO_PROXY"_s, u"*"_s}};

} // namespace

// Cancel on a fetch's question ends that git at once, before it asks anything more, and the run
// ends as cancelled rather than as an authentication failure. Other runs are not touched.
TEST_F(BridgeWithGit, CancelEndsTheProcessRunnersRunAsCancelled)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    PasswordRemote remote;
    ASSERT_NE(remote.port(), 0);
    const QString url = u"http://127.0.0.1:%1/r1.git"_s.arg(remote.port());
    User user(*manager, {});
    TempRepo repo;

    auto executor = std::make_shared<SubprocessExecutor>(manager->askpassScriptPath(), manager->askpassRuns(),
                                                         Preferences::shared());
    QFuture<QString> run = QtConcurrent::run(gitThreadPool(), [executor, url, path = repo.path()] {
        return executor->run({u"fetch"_s, url}, path, noProxy);
    });
    ASSERT_TRUE(serveEventsUntil([&] { return run.isFinished(); }));

    EXPECT_THROW(run.result(), CredentialDeclinedError);
    EXPECT_EQ(user.messages(), QStringList{u"Username for 'http://127.0.0.1:%1':"_s.arg(remote.port())});
    for (const QByteArray &authorization : remote.authorizations())
        EXPECT_EQ(authorization, QByteArray());
    EXPECT_TRUE(manager->hasListener());

    // The next run of the same executor asks again and is not taken for the cancelled one.
    QFuture<QString> other = QtConcurrent::run(gitThreadPool(), [executor, path = repo.path()] {
        return executor->run({u"rev-parse"_s, u"--git-dir"_s}, path);
    });
    ASSERT_TRUE(serveEventsUntil([&] { return other.isFinished(); }));
    EXPECT_EQ(other.result().trimmed(), u".git"_s);
}

// Reading which tags a remote has never asks the user: where the remote wants a credential the
// read fails without a question shown.
TEST_F(BridgeWithGit, TheRemotesTagsAreReadWithoutAsking)
{
    manager = std::make_unique<CredentialManager>();
    manager->start();
    PasswordRemote remote;
    ASSERT_NE(remote.port(), 0);
    User user(*manager, {});
    TempRepo repo;
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"http://127.0.0.1:%1/r1.git"_s.arg(remote.port())});
    const ScopedEnvironmentVariable lower("no_proxy", "*");
    const ScopedEnvironmentVariable upper("NO_PROXY", "*");

    NativeGitService service(std::make_shared<SubprocessExecutor>(manager->askpassScriptPath(),
                                                                  manager->askpassRuns(), Preferences::shared()),
                             Preferences::shared());
    QFuture<QStringList> read = service.remoteTagNames(repo.entry(), u"origin"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return read.isFinished(); }));

    EXPECT_THROW(read.result(), GitServiceError);
    EXPECT_TRUE(user.messages().isEmpty());
    ASSERT_FALSE(remote.authorizations().isEmpty()) << "git reached the remote";
    for (const QByteArray &authorization : remote.authorizations())
        EXPECT_EQ(authorization, QByteArray());
}
