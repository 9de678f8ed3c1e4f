/*
 * Drives a real credential manager from both sides: the prompt state a view binds to, and the
 * named pipes and bash script through which a process asks its question. In the pipe tests a
 * question goes into `prompt`, the listener turns it into a shown prompt, the test submits or
 * cancels, and the answer comes back through `response`. The event loop must be served while a
 * test waits for a prompt to appear. Bridge gives each of its tests a fresh manager and log sink,
 * and ends the listener before the manager is destroyed. Two kinds of empty outcome are kept apart
 * throughout: an empty answer is a lone line feed, while a declined question yields no bytes at
 * all.
 */
#include "Services/CredentialManager.h"

#include "Services/AskpassRuns.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaProperty>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Shared by the test that needs this line to be absent after many cancels and the one that needs
// it to be the only line.
const QString shuttingDown = u"stop: shutting down credential manager"_s;

std::optional<mode_t> modeOf(const QString &path)
{
    // lstat does not follow links, so a symbolic link standing in for the folder, a pipe or the
    // script would fail the type checks instead of passing as its target.
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_mode;
}

QStringList entriesOf(const QString &directory)
{
    // Named pipes count as system entries in Qt, so without QDir::System neither pipe would be
    // listed. Hidden entries are included so that a stray dot file would also break the
    // comparison, and sorting by name makes the expected order fixed.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Opens the writing end of the prompt pipe as a script does, once the listener reads it.
int openPromptForWriting(const CredentialManager &manager)
{
    const QByteArray path = QFile::encodeName(manager.pipeDirectory() + u"/prompt"_s);
    // Stays -1 if no reader turns up before the wait gives up, so callers check the result before
    // they write.
    int fd = -1;
    serveEventsUntil([&] {
        // A non-blocking open for writing fails on a pipe that nobody reads, so success proves
        // that the listener has its end open. A blocking open would stop the event loop for as
        // long as there is no reader.
        fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;
    });
    return fd;
}

// Reads the response pipe as a script's `cat` does, until the writer has closed it.
std::optional<QByteArray> readResponse(const CredentialManager &manager)
{
    const QByteArray path = QFile::encodeName(manager.pipeDirectory() + u"/response"_s);
    // A non-blocking open for reading succeeds at once, even without a writer. Having this end
    // open is also what lets the writer's own open go through.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray data;
    bool ended = false;
    // Before a writer has come, poll reports nothing, so the loop waits for the listener.
    for (int rounds = 0; rounds < 600 && !ended; ++rounds) {
        // Each round waits at most 100 ms, so 600 rounds bound the wait at about 60 seconds. No
        // events are served here, which is why the test must have submitted or cancelled before it
        // reads.
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        // A count of 0 means the writer has closed its end. EAGAIN only means there is nothing to
        // read yet and keeps the loop going, while another error ends it.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            data.append(buffer, count);
        else if (count == 0 || errno != EAGAIN)
            ended = true;
    }
    ::close(fd);
    // Running out of rounds gives nullopt, which differs from an empty array: the latter says that
    // a writer came and closed without sending a byte. The test of a declined run depends on that
    // difference.
    if (!ended)
        return std::nullopt;
    return data;
}

// Every change the views would see, with whether the first watched answer had arrived by then.
class ChangeRecorder
{
public:
    explicit ChangeRecorder(CredentialManager &manager)
    {
        // The connections are direct, so each change is recorded inside the emission itself. This
        // keeps the order of the signals and lets record() see whether the answer was already out
        // at that moment.
        QObject::connect(&manager, &CredentialManager::isShowingPromptChanged, &m_context, [this](bool on) {
            record(u"isShowingPrompt="_s + (on ? u"true"_s : u"false"_s));
        });
        QObject::connect(&manager, &CredentialManager::promptMessageChanged, &m_context,
                         [this](const QString &text) { record(u"promptMessage="_s + text); });
        QObject::connect(&manager, &CredentialManager::userInputChanged, &m_context,
                         [this](const QString &text) { record(u"userInput="_s + text); });
    }

    // Copies of a QFuture share one state, so this copy finishes together with the one the test
    // holds.
    void watch(QFuture<QString> future) { m_watched = future; }
    QStringList changes() const { return m_changes; }

private:
    void record(const QString &change)
    {
        // Without a watched future nothing is appended. With one, "promptMessage=Second:
        // (answered)" says that the earlier question was finished before the new text was
        // announced.
        m_changes.append(change + (m_watched && m_watched->isFinished() ? u" (answered)"_s : QString()));
    }

    // Receiver of the three connections: they end when it is destroyed, so no signal reaches a
    // recorder that has gone out of scope.
    QObject m_context;
    std::optional<QFuture<QString>> m_watched;
    QStringList m_changes;
};

class Bridge : public testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after tests that have already stopped the manager too, so stop() has to accept
        // being called again. Waiting afterwards keeps the listener from outliving the manager.
        manager.stop();
        EXPECT_TRUE(manager.waitForListenerToEnd(60s));
        // The switch is global, so a test that turned it on would otherwise change what later
        // tests log.
        Log::setShowsPrivateData(false);
    }

    // Declared before the manager, so it is built first and destroyed last and is there for
    // whatever the manager logs in between.
    RecordingLogSink sink;
    CredentialManager manager;
};

} // namespace

TEST_F(Bridge, HasItsOwnSessionAndMakesNothingBeforeStart)
{
    const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    EXPECT_TRUE(uuid.match(manager.sessionID()).hasMatch()) << manager.sessionID().toStdString();
    // The temporary manager shows that the ID belongs to the instance, not to the process. The
    // folder name is derived from it, so two managers do not share pipes.
    EXPECT_NE(CredentialManager().sessionID(), manager.sessionID());
    EXPECT_EQ(manager.pipeDirectory(), QDir::tempPath() + u"/tovik-askpass-"_s + manager.sessionID());
    EXPECT_FALSE(QFileInfo::exists(manager.pipeDirectory()));
    EXPECT_TRUE(manager.askpassScriptPath().isEmpty());
    EXPECT_FALSE(manager.hasListener());
    EXPECT_FALSE(manager.isShowingPrompt());
}

TEST_F(Bridge, StartMakesAPrivateFolderWithTwoPipesAndTheScript)
{
    // Set before start(), because the expected lines below contain the full path of the folder.
    Log::setShowsPrivateData(true);
    manager.start();
    const QString directory = manager.pipeDirectory();
    const QString script = directory + u"/tovik-askpass.sh"_s;

    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::debug),
              (QStringList{u"start: initializing credential manager"_s,
                           u"setupPipes: creating pipes in "_s + directory,
                           u"writeAskpassScript: script at "_s + script,
                           u"start: credential manager ready"_s}));
    EXPECT_EQ(manager.askpassScriptPath(), script);
    EXPECT_TRUE(manager.hasListener());
    // The script's `lock` file is missing here because the script itself creates it on its first
    // run.
    EXPECT_EQ(entriesOf(directory), (QStringList{u"prompt"_s, u"response"_s, u"tovik-askpass.sh"_s}));

    const auto directoryMode = modeOf(directory);
    ASSERT_TRUE(directoryMode);
    EXPECT_TRUE(S_ISDIR(*directoryMode));
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a stray
    // special bit fails the test as well. Only the owner may enter the folder.
    EXPECT_EQ(*directoryMode & 07777, 0700u);
    for (const QString &name : {u"prompt"_s, u"response"_s}) {
        const auto mode = modeOf(directory + u'/' + name);
        ASSERT_TRUE(mode) << name.toStdString();
        EXPECT_TRUE(S_ISFIFO(*mode)) << name.toStdString();
        EXPECT_EQ(*mode & 07777, 0600u) << name.toStdString();
    }
    const auto scriptMode = modeOf(script);
    ASSERT_TRUE(scriptMode);
    EXPECT_TRUE(S_ISREG(*scriptMode));
    EXPECT_EQ(*scriptMode & 07777, 0700u);

    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Command substitution strips trailing line feeds, so the script adds a dot to tell an empty
    // answer from none. For "s3cret\n" it holds "s3cret\n.", removes the dot and one line feed,
    // and prints "s3cret\n". For "\n" it prints an empty line and succeeds. For no bytes it holds
    // just "." and exits with 1. Descriptor 9 keeps the lock until the script ends, so a second
    // script cannot read the first one's answer.
    const QByteArray expected = QByteArray(R"(#!/bin/bash
# Tovik askpass helper — communicates with the main app via named pipes
PROMPT="$1"
PROMPT_PIPE='<dir>/prompt'
RESPONSE_PIPE='<dir>/response'

# A run that must not ask anyone gets no answer
[ -z "$TOVIK_ASKPASS_SILENT" ] || exit 1

# One request at a time, so that each answer reaches the script that asked
exec 9>'<dir>/lock' && flock 9

# Send the asking run and the prompt to the main app
printf '%s\n%s\n' "$TOVIK_ASKPASS_RUN" "$PROMPT" > "$PROMPT_PIPE"

# Wait for and read the response; nothing at all means the user declined
RESPONSE=$(cat "$RESPONSE_PIPE"; printf .)
[ "$RESPONSE" != . ] || exit 1
RESPONSE=${RESPONSE%.}
printf '%s\n' "${RESPONSE%$'\n'}")")
                                    .replace("<dir>", QFile::encodeName(directory));
    EXPECT_EQ(file.readAll(), expected);

    manager.stop();
    EXPECT_TRUE(manager.waitForListenerToEnd(60s));
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_FALSE(manager.hasListener());
}

TEST(CredentialManagerScript, QuotesEveryCharacterOfTheFolderLiterally)
{
    // Inside single quotes bash takes every character literally except the quote itself. That one
    // is written as '\'' : close the string, add an escaped quote, open it again.
    const QString script = CredentialManager::askpassScript(u"/tmp/it's $HOME `id` \\ \"x\""_s);
    EXPECT_TRUE(script.contains(u"\nPROMPT_PIPE='/tmp/it'\\''s $HOME `id` \\ \"x\"/prompt'\n"_s)) << script.toStdString();
    EXPECT_TRUE(script.contains(u"\nexec 9>'/tmp/it'\\''s $HOME `id` \\ \"x\"/lock' && flock 9\n"_s));
    EXPECT_FALSE(script.endsWith(u'\n'));
}

// Someone else may have made a folder of that name; nothing goes into it and it is not removed.
TEST_F(Bridge, AFolderThatAlreadyExistsIsLeftAlone)
{
    const QString directory = manager.pipeDirectory();
    ASSERT_TRUE(QDir().mkpath(directory));
    QFile planted(directory + u"/tovik-askpass.sh"_s);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("#!/bin/sh\necho not ours\n");
    planted.close();

    manager.start();
    EXPECT_TRUE(manager.askpassScriptPath().isEmpty());
    EXPECT_FALSE(manager.hasListener());
    // The planted file is still the only entry, so neither pipe was created beside it.
    EXPECT_EQ(entriesOf(directory), QStringList{u"tovik-askpass.sh"_s});

    manager.stop();
    EXPECT_EQ(entriesOf(directory), QStringList{u"tovik-askpass.sh"_s});
    // The manager does not remove a folder it did not make, so the test clears up its own.
    QDir(directory).removeRecursively();
}

TEST_F(Bridge, AShownPromptIsTrimmedAndWaitsForTheUser)
{
    manager.setUserInput(u"typed earlier"_s);
    ChangeRecorder recorder(manager);
    QFuture<QString> answer = manager.showPromptAndWait(u" \tPassword for 'https://h': \n"_s);

    // The text is announced before the prompt is shown, so a view that reacts to isShowingPrompt
    // already finds the new message.
    EXPECT_EQ(recorder.changes(), (QStringList{u"promptMessage=Password for 'https://h':"_s,
                                               u"isShowingPrompt=true"_s}));
    EXPECT_FALSE(answer.isFinished());
    // Showing a prompt does not clear the input; submitting and cancelling do that.
    EXPECT_EQ(manager.userInput(), u"typed earlier"_s);
    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::debug),
              QStringList{u"showPromptAndWait: showing credential prompt"_s});
}

TEST_F(Bridge, SubmitClearsThePromptBeforeItAnswers)
{
    Log::setShowsPrivateData(true);
    manager.cancelCredential(); // nothing owed: not counted
    // Two counted cancels come first so that the 0 after the submit proves a reset rather than a
    // counter that never moved.
    for (int i = 0; i < 2; ++i) {
        manager.showPromptAndWait(u"Q"_s);
        manager.cancelCredential();
    }
    ASSERT_EQ(manager.consecutiveCancels(), 2);

    QFuture<QString> answer = manager.showPromptAndWait(u"Password:"_s);
    manager.setUserInput(u"s3cret"_s);
    ChangeRecorder recorder(manager);
    recorder.watch(answer);
    sink.clear();
    manager.submitCredential();

    // None of the entries carries "(answered)", although the future is finished once
    // submitCredential returns: the state is cleared first and the answer given last.
    EXPECT_EQ(recorder.changes(),
              (QStringList{u"isShowingPrompt=false"_s, u"userInput="_s, u"promptMessage="_s}));
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), u"s3cret"_s);
    EXPECT_EQ(manager.consecutiveCancels(), 0);
    EXPECT_EQ(sink.lines(u"auth"_s), QStringList{u"submitCredential: sending response (length=6)"_s});
    // Checks the whole log with private data switched on, so the secret may not appear even under
    // that setting.
    for (const auto &record : sink.records())
        EXPECT_FALSE(record.text.contains(u"s3cret"_s)) << record.text.toStdString();
}

struct LengthRow
{
    std::string name;
    QString input;
    int length;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const LengthRow &row, std::ostream *os)
{
    *os << row.name;
}

class SubmittedLength : public Bridge, public testing::WithParamInterface<LengthRow> {};

// The length counts what a user sees as characters, and is all that is logged of the answer.
TEST_P(SubmittedLength, IsLoggedInCharacters)
{
    manager.showPromptAndWait(u"Q"_s);
    manager.setUserInput(GetParam().input);
    sink.clear();
    manager.submitCredential();
    EXPECT_EQ(sink.lines(u"auth"_s),
              QStringList{u"submitCredential: sending response (length=%1)"_s.arg(GetParam().length)});
}

// The last row is four UTF-16 units, a letter, a combining accent and a surrogate pair, but a user
// sees two characters.
INSTANTIATE_TEST_SUITE_P(Rows, SubmittedLength, testing::Values(
    LengthRow{"empty", QString(), 0},
    LengthRow{"ascii", u"s3cret"_s, 6},
    LengthRow{"combining_accent_and_emoji", u"e\u0301\U0001F44D"_s, 2}),
    [](const auto &info) { return info.param.name; });

TEST_F(Bridge, CancelWithNoAnswerOwedChangesNothing)
{
    // Sets only the flag, without a question behind it. Cancel goes by whether an answer is owed,
    // so neither the flag nor the typed text changes.
    manager.setIsShowingPrompt(true);
    manager.setUserInput(u"typed"_s);
    ChangeRecorder recorder(manager);
    manager.cancelCredential();

    EXPECT_TRUE(recorder.changes().isEmpty());
    EXPECT_TRUE(sink.lines(u"auth"_s).isEmpty());
    EXPECT_EQ(manager.consecutiveCancels(), 0);
    EXPECT_EQ(manager.userInput(), u"typed"_s);
}

TEST_F(Bridge, CancelAnswersEmptyAndCounts)
{
    QFuture<QString> answer = manager.showPromptAndWait(u"Username:"_s);
    // Text that was typed but not submitted must not become the answer, which the empty result
    // below shows.
    manager.setUserInput(u"half-typed"_s);
    ChangeRecorder recorder(manager);
    recorder.watch(answer);
    manager.cancelCredential();

    EXPECT_EQ(recorder.changes(),
              (QStringList{u"isShowingPrompt=false"_s, u"userInput="_s, u"promptMessage="_s}));
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), QString());
    EXPECT_EQ(manager.consecutiveCancels(), 1);
    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::debug),
              (QStringList{u"showPromptAndWait: showing credential prompt"_s,
                           u"cancelCredential: user cancelled prompt"_s}));
}

struct CancelRow
{
    std::string name;
    std::string actions; // per shown prompt: c = cancel, s = submit
    int count;
};

void PrintTo(const CancelRow &row, std::ostream *os)
{
    *os << row.name;
}

class CancelSequence : public Bridge, public testing::WithParamInterface<CancelRow> {};

// However often the user cancels, the bridge stays up: the next operation asks again, and git is
// never pointed at a script that is gone.
TEST_P(CancelSequence, NeverStopTheBridge)
{
    manager.start();
    const QString directory = manager.pipeDirectory();
    QList<QFuture<QString>> answers;
    for (const char action : GetParam().actions) {
        answers.append(manager.showPromptAndWait(u"Q"_s));
        // The input is typed anew for each prompt because both submit and cancel clear it.
        manager.setUserInput(u"a"_s);
        if (action == 'c')
            manager.cancelCredential();
        else
            manager.submitCredential();
    }

    for (const auto &answer : answers)
        EXPECT_TRUE(answer.isFinished());
    EXPECT_EQ(manager.consecutiveCancels(), GetParam().count);
    EXPECT_TRUE(sink.lines(u"auth"_s, Log::Level::error).isEmpty());
    EXPECT_FALSE(sink.lines(u"auth"_s).contains(shuttingDown));
    EXPECT_TRUE(manager.hasListener());
    EXPECT_TRUE(QFileInfo::exists(manager.askpassScriptPath()));
    EXPECT_TRUE(QFileInfo::exists(directory + u"/prompt"_s));
}

// The count is of cancels since the last submit: "ccscc" runs 1, 2, 0, 1, 2.
INSTANTIATE_TEST_SUITE_P(Rows, CancelSequence, testing::Values(
    CancelRow{"two_cancels", "cc", 2},
    CancelRow{"three_cancels", "ccc", 3},
    CancelRow{"a_submit_resets_the_count", "ccscc", 2},
    CancelRow{"four_after_a_submit", "ccscccc", 4}),
    [](const auto &info) { return info.param.name; });

// A question that a git run asked: Cancel marks the run, so that the process runner ends it,
// and the script gets nothing at all, on which it ends without an answer. A later question of
// the same run is turned down without being shown.
TEST_F(Bridge, CancellingARunsQuestionDeclinesTheRun)
{
    manager.start();
    const std::shared_ptr<AskpassRuns> runs = manager.askpassRuns();
    const QString run = runs->begin();
    const QString other = runs->begin();
    // Sends what the script sends: a line with the run's token, then a line with the question.
    // Closing the descriptor gives the listener its end of file.
    const auto ask = [&](const QString &question) {
        const int prompt = openPromptForWriting(manager);
        const QByteArray bytes = (run + u'\n' + question + u'\n').toUtf8();
        const bool written = prompt >= 0 && ::write(prompt, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(prompt);
        return written;
    };
    ASSERT_TRUE(ask(u"Username:"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return manager.isShowingPrompt(); }));
    EXPECT_EQ(manager.promptMessage(), u"Username:"_s);

    manager.cancelCredential();
    EXPECT_TRUE(runs->isDeclined(run));
    // The mark belongs to one token, so another run going on at the same time is not affected.
    EXPECT_FALSE(runs->isDeclined(other));
    // No bytes at all, not the "\n" of an empty answer; the script exits with 1 on this.
    EXPECT_EQ(readResponse(manager), std::optional<QByteArray>(QByteArray()));

    // Cleared so that the check for an absent line below covers only the second question.
    sink.clear();
    ASSERT_TRUE(ask(u"Password:"_s));
    EXPECT_EQ(readResponse(manager), std::optional<QByteArray>(QByteArray()));
    EXPECT_FALSE(manager.isShowingPrompt());
    EXPECT_FALSE(sink.lines(u"auth"_s).contains(u"listener: credential request received"_s));

    // Ending a run also forgets its mark.
    runs->end(run);
    EXPECT_FALSE(runs->isDeclined(run));
}

// The window dismisses the sheet whenever isShowingPrompt goes false and then cancels; that
// cancel must find nothing owed, whether the user submitted or cancelled.
TEST_F(Bridge, TheDismissalThatFollowsIsNotACancel)
{
    QObject window;
    // This cancel runs inside submitCredential or cancelCredential, while the flag is being
    // cleared and before the future finishes. The manager must therefore have given up the pending
    // answer before it emits; otherwise a submit would be turned into an empty answer, or one
    // cancel would count twice.
    QObject::connect(&manager, &CredentialManager::isShowingPromptChanged, &window, [this](bool showing) {
        if (!showing)
            manager.cancelCredential();
    });

    QFuture<QString> submitted = manager.showPromptAndWait(u"Password:"_s);
    manager.setUserInput(u"pw"_s);
    manager.submitCredential();
    ASSERT_TRUE(submitted.isFinished());
    EXPECT_EQ(submitted.result(), u"pw"_s);
    EXPECT_EQ(manager.consecutiveCancels(), 0);

    manager.showPromptAndWait(u"Password:"_s);
    manager.cancelCredential();
    EXPECT_EQ(manager.consecutiveCancels(), 1);
    EXPECT_EQ(sink.lines(u"auth"_s).count(u"cancelCredential: user cancelled prompt"_s), 1);
}

TEST_F(Bridge, ANewPromptAnswersThePendingOneFirst)
{
    QFuture<QString> first = manager.showPromptAndWait(u"First:"_s);
    ChangeRecorder recorder(manager);
    recorder.watch(first);
    QFuture<QString> second = manager.showPromptAndWait(u"Second:"_s);

    ASSERT_TRUE(first.isFinished());
    EXPECT_EQ(first.result(), QString());
    // The prompt stays shown from one question to the next, so only the message changes, and the
    // first future is finished before it does.
    EXPECT_EQ(recorder.changes(), QStringList{u"promptMessage=Second: (answered)"_s});
    EXPECT_FALSE(second.isFinished());
    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::error),
              QStringList{u"showPromptAndWait: prior continuation still pending, resuming with empty string"_s});
}

TEST_F(Bridge, StopAnswersAShownPromptWithTheEmptyText)
{
    // The manager was never started, so stop() has to settle the owed answer even when there is no
    // listener.
    QFuture<QString> answer = manager.showPromptAndWait(u"Password:"_s);
    manager.stop();
    ASSERT_TRUE(answer.isFinished());
    EXPECT_EQ(answer.result(), QString());
    EXPECT_EQ(sink.lines(u"auth"_s, Log::Level::error),
              QStringList{u"stop: resuming pending continuation with empty string (prompt was in-flight)"_s});
}

TEST_F(Bridge, ThePromptStateIsMadeOfNotifyingProperties)
{
    const QMetaObject *meta = manager.metaObject();
    for (const auto &[name, writable] : std::vector<std::pair<const char *, bool>>{
             {"isShowingPrompt", true}, {"promptMessage", false}, {"userInput", true}}) {
        // An unknown name gives index -1 and an invalid property, which the assertion below
        // reports by name.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(property.isValid()) << name;
        EXPECT_EQ(property.isWritable(), writable) << name;
        EXPECT_TRUE(property.hasNotifySignal()) << name;
    }
    QStringList seen;
    QObject::connect(&manager, &CredentialManager::userInputChanged, &manager,
                     [&seen](const QString &text) { seen.append(text); });
    // Writing by name goes through the property system, as a binding would, and must still emit
    // the signal.
    manager.setProperty("userInput", u"x"_s);
    EXPECT_EQ(seen, QStringList{u"x"_s});
}

struct AnswerRow
{
    std::string name;
    QString answer;
    QByteArray bytes;
};

void PrintTo(const AnswerRow &row, std::ostream *os)
{
    *os << row.name;
}

class AnswerBytes : public Bridge, public testing::WithParamInterface<AnswerRow> {};

TEST_P(AnswerBytes, GoIntoTheResponsePipeAsUtf8WithOneLineFeed)
{
    manager.start();
    // The nine bytes sent below are an empty token line, "Token:" with a trailing space, and a
    // line feed. The space is gone from the shown message.
    const int prompt = openPromptForWriting(manager);
    ASSERT_GE(prompt, 0);
    // No run of the process runner asks: the token line is empty.
    ASSERT_EQ(::write(prompt, "\nToken: \n", 9), 9);
    ::close(prompt);
    ASSERT_TRUE(serveEventsUntil([&] { return manager.isShowingPrompt(); }));
    EXPECT_EQ(manager.promptMessage(), u"Token:"_s);

    manager.setUserInput(GetParam().answer);
    manager.submitCredential();
    EXPECT_EQ(readResponse(manager), std::optional<QByteArray>(GetParam().bytes));
    EXPECT_EQ(sink.lines(u"auth"_s).count(u"listener: credential response sent"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, AnswerBytes, testing::Values(
    AnswerRow{"plain", u"s3cret"_s, "s3cret\n"},
    AnswerRow{"empty", QString(), "\n"},
    AnswerRow{"non_ascii_and_blanks", u" p\u00e4ss w\u00f6rd\t"_s, " p\xc3\xa4ss w\xc3\xb6rd\t\n"},
    AnswerRow{"option_like", u"-n"_s, "-n\n"}),
    [](const auto &info) { return info.param.name; });

struct DroppedRow
{
    std::string name;
    QByteArray prompt;
};

void PrintTo(const DroppedRow &row, std::ostream *os)
{
    *os << row.name;
}

class DroppedPrompt : public Bridge, public testing::WithParamInterface<DroppedRow> {};

// Such a question is never shown; its script gets an empty answer and the next question is
// served as usual.
TEST_P(DroppedPrompt, IsAnsweredEmptyWithoutBeingShown)
{
    manager.start();
    // Process arguments are passed as QString, which cannot hold invalid UTF-8, so each byte
    // travels as three octal digits, 0xff as \377. The cast to uchar keeps a negative char from
    // turning into a much longer number.
    QString octal;
    for (const char byte : GetParam().prompt)
        octal += u"\\%1"_s.arg(uint(uchar(byte)), 3, 8, QChar(u'0'));
    QProcess dropped;
    // After `-c` and its command, the next argument becomes $0, here the script, and the one after
    // it $1, the octal text. Because of exec, the exit code and output are the script's own. The
    // substitution drops trailing line feeds, so the row "\n\r\n" arrives as "\n\r".
    dropped.start(u"/bin/bash"_s, {u"-c"_s, u"exec \"$0\" \"$(printf \"$1\")\""_s,
                                   manager.askpassScriptPath(), octal});
    ASSERT_TRUE(serveEventsUntil([&] { return dropped.state() == QProcess::NotRunning; }));
    // Success with an empty line, unlike a declined question, on which the script exits with 1.
    EXPECT_EQ(dropped.exitCode(), 0);
    EXPECT_EQ(dropped.readAllStandardOutput(), QByteArray("\n"));
    EXPECT_FALSE(manager.isShowingPrompt());
    EXPECT_FALSE(sink.lines(u"auth"_s).contains(u"listener: credential request received"_s));

    // Run through the real script again to show that a dropped question leaves the listener and
    // the lock ready for the next one.
    QProcess next;
    next.start(manager.askpassScriptPath(), {u"Next question:"_s});
    ASSERT_TRUE(serveEventsUntil([&] { return manager.isShowingPrompt(); }));
    EXPECT_EQ(manager.promptMessage(), u"Next question:"_s);
    manager.setUserInput(u"fine"_s);
    manager.submitCredential();
    ASSERT_TRUE(serveEventsUntil([&] { return next.state() == QProcess::NotRunning; }));
    EXPECT_EQ(next.readAllStandardOutput(), QByteArray("fine\n"));
}

// The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte sequence whose second byte is
// missing here.
INSTANTIATE_TEST_SUITE_P(Rows, DroppedPrompt, testing::Values(
    DroppedRow{"empty", ""},
    DroppedRow{"blanks", "  \t "},
    DroppedRow{"blank_lines", "\n\r\n"},
    DroppedRow{"not_utf8", "Password \xff\xfe:"},
    DroppedRow{"cut_utf8_sequence", "Passw\xc3"}),
    [](const auto &info) { return info.param.name; });

// The test holds a script's writing end open, so the listener is certainly reading the prompt
// pipe when stop() comes.
TEST_F(Bridge, StopKicksAListenerThatReadsThePromptPipe)
{
    manager.start();
    const QString directory = manager.pipeDirectory();
    const int prompt = openPromptForWriting(manager);
    ASSERT_GE(prompt, 0);

    // The writing end must stay open until stop() returns. Closing it first would give the
    // listener an end of file, and it would stop reading without being kicked.
    manager.stop();
    ::close(prompt);
    EXPECT_TRUE(sink.lines(u"auth"_s, Log::Level::debug).contains(u"stop: kicked blocked prompt-pipe reader"_s));
    EXPECT_TRUE(manager.waitForListenerToEnd(60s));
    EXPECT_FALSE(sink.lines(u"auth"_s).contains(u"listener: credential request received"_s));
    EXPECT_FALSE(manager.isShowingPrompt());
    EXPECT_FALSE(QFileInfo::exists(directory));
}

// Wherever the listener is in its cycle when stop() comes, it ends.
TEST_F(Bridge, StopEndsAnIdleListener)
{
    manager.start();
    const QString directory = manager.pipeDirectory();
    manager.stop();
    EXPECT_TRUE(manager.waitForListenerToEnd(60s));
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_TRUE(sink.lines(u"auth"_s, Log::Level::error).isEmpty());
}

TEST_F(Bridge, ASecondStopOnlySaysSo)
{
    manager.start();
    manager.stop();
    sink.clear();
    manager.stop();
    EXPECT_EQ(sink.lines(u"auth"_s), QStringList{shuttingDown});
}

// A manager that goes away without stop() leaves its folder, but the question it was showing
// is still answered, so the git that asked goes on.
TEST(CredentialManagerLifetime, AQuestionShownWhenTheManagerGoesIsAnsweredEmpty)
{
    // Held by pointer so that the test can end the manager's life while the script is still
    // waiting.
    auto manager = std::make_unique<CredentialManager>();
    manager->start();
    // A copy of the path, since it is needed for the checks and the clean-up after the manager is
    // gone.
    const QString directory = manager->pipeDirectory();
    QProcess script;
    script.start(manager->askpassScriptPath(), {u"Password:"_s});
    ASSERT_TRUE(serveEventsUntil([&] { return manager->isShowingPrompt(); }));

    manager.reset();
    ASSERT_TRUE(serveEventsUntil([&] { return script.state() == QProcess::NotRunning; }));
    EXPECT_EQ(script.readAllStandardOutput(), QByteArray("\n"));
    EXPECT_TRUE(QFileInfo::exists(directory));
    QDir(directory).removeRecursively();
}
