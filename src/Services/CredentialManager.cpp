#include "Services/CredentialManager.h"

#include "Services/AskpassRuns.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QUuid>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// What the manager and its listener thread share. The listener holds it for as long as it
// runs, so it may outlive the manager; `manager` is cleared (under the mutex) when the manager
// stops or goes, and the listener only ever posts to it under that mutex.
struct CredentialListenerState
{
    QString promptPipe;
    QString responsePipe;
    std::shared_ptr<AskpassRuns> runs;
    std::stop_source stopSource;

    std::mutex mutex;
    std::condition_variable_any changed;
    CredentialManager *manager = nullptr;
    std::uint64_t request = 0;
    std::optional<QString> answer;
    // The user turned the question down: its script gets nothing.
    bool declined = false;

    std::promise<void> ended;
};

namespace {

constexpr auto responseOpenRetry = std::chrono::milliseconds(50);
constexpr auto responseOpenLimit = std::chrono::seconds(5);
constexpr auto failedOpenPause = std::chrono::seconds(1);
// How often a question still shown checks that the script that asked is still there.
constexpr auto askerCheckInterval = std::chrono::milliseconds(200);

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

int openRetrying(const QByteArray &path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One write of all bytes. The reader can go away between the open and the write; the write
// then fails with EPIPE instead of ending the application with SIGPIPE.
void writeOnce(int fd, const QByteArray &bytes)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

    ssize_t written;
    do {
        written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !alreadyPending) {
        const timespec none{};
        while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

QByteArray readToEnd(int fd)
{
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            data.append(buffer, count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    return data;
}

// The question as the user sees it; empty when the bytes are not UTF-8 or hold only blanks.
QString promptText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.trimmed();
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

void resume(QPromise<QString> &promise, const QString &answer)
{
    promise.addResult(answer);
    promise.finish();
}

using Shared = CredentialListenerState;

// Waits until the time is up or the bridge stops; false when it stopped.
bool pauseUnlessStopped(Shared &shared, const std::stop_token &token,
                        std::chrono::milliseconds duration)
{
    std::unique_lock lock(shared.mutex);
    shared.changed.wait_for(lock, token, duration, [] { return false; });
    return !token.stop_requested();
}

// `answer` absent: the user turned the question down.
void deliver(Shared &shared, std::uint64_t request, const std::optional<QString> &answer)
{
    std::lock_guard lock(shared.mutex);
    if (request != shared.request)
        return;
    shared.answer = answer.value_or(QString());
    shared.declined = !answer;
    shared.changed.notify_all();
}

// Whether the script that asked has gone: it holds the lock from before its question until it
// ends, so the lock is free once it has (its git was ended, say).
bool askerGone(const QByteArray &lockPath)
{
    const int fd = openRetrying(lockPath, O_RDWR);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

struct Reply
{
    enum class Kind { answered, declined, askerGone } kind;
    QString text;
};

// Hands the question of the git run `run` to the GUI thread and waits for its answer. Empty
// when the manager is gone or the bridge stops meanwhile; askerGone when the script that asked
// has gone, and the question is then taken down.
Reply ask(const std::shared_ptr<Shared> &shared, const QString &prompt, const QString &run,
          const std::stop_token &token)
{
    std::unique_lock lock(shared->mutex);
    CredentialManager *manager = shared->manager;
    if (!manager)
        return {Reply::Kind::answered, QString()};
    const std::uint64_t request = ++shared->request;
    shared->answer.reset();
    shared->declined = false;
    // Posted under the mutex: the manager cannot be destroyed meanwhile, and once it is, its
    // posted calls are dropped with it.
    QMetaObject::invokeMethod(
        manager,
        [manager, shared, request, prompt, run] {
            if (shared->stopSource.stop_requested()) {
                deliver(*shared, request, QString());
                return;
            }
            manager->showPromptAndWait(prompt, run).then([shared, request](QFuture<QString> done) {
                deliver(*shared, request, done.resultCount() > 0 ? std::optional(done.result()) : std::nullopt);
            });
        },
        Qt::QueuedConnection);
    const QByteArray lockPath = nativePath(QFileInfo(shared->promptPipe).path() + u"/lock"_s);
    const auto settled = [&] { return shared->answer.has_value() || !shared->manager; };
    while (!shared->changed.wait_for(lock, token, askerCheckInterval, settled)) {
        if (token.stop_requested())
            break;
        if (askerGone(lockPath)) {
            if (CredentialManager *current = shared->manager)
                QMetaObject::invokeMethod(current, [current] { current->withdrawPrompt(); }, Qt::QueuedConnection);
            return {Reply::Kind::askerGone, QString()};
        }
    }
    if (shared->answer && shared->declined)
        return {Reply::Kind::declined, QString()};
    return {Reply::Kind::answered, shared->answer.value_or(QString())};
}

// An answer is its text and one line feed; a refusal is no byte at all, on which the script
// ends without an answer and git gives up.
QByteArray responseBytes(const std::optional<QString> &answer)
{
    return answer ? answer->toUtf8() + '\n' : QByteArray();
}

// The response in one write. The script's read may not have started yet, so the open is
// retried for a while; a script that has gone away gets nothing.
void writeResponse(Shared &shared, const QByteArray &bytes, const std::stop_token &token)
{
    const QByteArray path = nativePath(shared.responsePipe);
    const auto giveUp = std::chrono::steady_clock::now() + responseOpenLimit;
    int fd;
    for (;;) {
        fd = openRetrying(path, O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            break;
        if (errno != ENXIO || std::chrono::steady_clock::now() >= giveUp)
            return;
        // stop() releases a waiting script itself.
        if (!pauseUnlessStopped(shared, token, responseOpenRetry))
            return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!bytes.isEmpty())
        writeOnce(fd, bytes);
    ::close(fd);
}

bool managerGone(Shared &shared)
{
    std::lock_guard lock(shared.mutex);
    return shared.manager == nullptr;
}

void listen(std::shared_ptr<Shared> shared)
{
    struct Ended
    {
        Shared &shared;
        ~Ended() { shared.ended.set_value(); }
    } ended{*shared};

    const std::stop_token token = shared->stopSource.get_token();
    const QByteArray promptPath = nativePath(shared->promptPipe);
    for (;;) {
        if (token.stop_requested() || managerGone(*shared))
            return;
        // Blocks until a script opens the pipe to write its question.
        const int fd = openRetrying(promptPath, O_RDONLY);
        if (fd < 0) {
            pauseUnlessStopped(*shared, token, failedOpenPause);
            continue;
        }
        // Everything written until the writer closes is one request: the asking run's token on
        // the first line, then the question.
        const QByteArray bytes = readToEnd(fd);
        ::close(fd);
        if (token.stop_requested())
            continue;
        const qsizetype lineEnd = bytes.indexOf('\n');
        const QString run = lineEnd < 0 ? QString() : QString::fromUtf8(bytes.first(lineEnd));
        const QString prompt = lineEnd < 0 ? QString() : promptText(bytes.sliced(lineEnd + 1));
        if (!run.isEmpty() && shared->runs->isDeclined(run)) {
            // The user turned this run down already; its git is being ended.
            writeResponse(*shared, responseBytes(std::nullopt), token);
            continue;
        }
        if (prompt.isEmpty()) {
            // Its script still waits for an answer; an empty one lets its git go on.
            writeResponse(*shared, responseBytes(QString()), token);
            continue;
        }
        Log::auth().debug("listener: credential request received");
        const Reply reply = ask(shared, prompt, run, token);
        if (reply.kind == Reply::Kind::askerGone) {
            Log::auth().debug("listener: the asking script has gone");
            continue;
        }
        Log::auth().debug("listener: credential response sent");
        writeResponse(*shared,
                      responseBytes(reply.kind == Reply::Kind::declined ? std::nullopt : std::optional(reply.text)),
                      token);
    }
}

// Removes a pipe so that no script reaches it any more, and releases any process that opened
// it before: holding both ends for a moment completes a blocked open at the other end, and the
// process then reads `pending` (if any) and the end of the data.
void releaseAndUnlink(const QString &pipe, const std::optional<QByteArray> &pending)
{
    const QByteArray path = nativePath(pipe);
    // Opening a named pipe for reading and writing never blocks on Linux.
    const int fd = openRetrying(path, O_RDWR | O_NONBLOCK);
    ::unlink(path.constData());
    if (fd < 0)
        return;
    if (pending)
        writeOnce(fd, *pending);
    ::close(fd);
}

} // namespace

CredentialManager::CredentialManager(QObject *parent)
    : QObject(parent)
    , m_sessionID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_askpassRuns(std::make_shared<AskpassRuns>())
{
}

CredentialManager::~CredentialManager()
{
    for (const auto &shared : m_started) {
        std::lock_guard lock(shared->mutex);
        shared->manager = nullptr;
        shared->changed.notify_all();
    }
}

void CredentialManager::setIsShowingPrompt(bool showing)
{
    if (m_isShowingPrompt == showing)
        return;
    m_isShowingPrompt = showing;
    Q_EMIT isShowingPromptChanged(showing);
}

void CredentialManager::setUserInput(const QString &text)
{
    if (m_userInput == text)
        return;
    m_userInput = text;
    Q_EMIT userInputChanged(text);
}

void CredentialManager::setPromptMessage(const QString &message)
{
    if (m_promptMessage == message)
        return;
    m_promptMessage = message;
    Q_EMIT promptMessageChanged(message);
}

void CredentialManager::clearPrompt()
{
    setIsShowingPrompt(false);
    setUserInput(QString());
    setPromptMessage(QString());
}

QString CredentialManager::pipeDirectory() const
{
    if (m_pipeDirectory)
        return *m_pipeDirectory;
    return QDir::tempPath() + u"/tovik-askpass-"_s + m_sessionID;
}

QString CredentialManager::askpassScript(const QString &pipeDirectory)
{
    // Single quotes keep every character of the path literal; a quote itself ends the quoted
    // text, is escaped and starts a new one.
    QString quoted = pipeDirectory;
    quoted.replace(u"'"_s, u"'\\''"_s);
    // printf rather than echo: an answer such as "-n" or "-e" would be taken as an option.
    const QStringList lines{
        u"#!/bin/bash"_s,
        u"# Tovik askpass helper — communicates with the main app via named pipes"_s,
        u"PROMPT=\"$1\""_s,
        u"PROMPT_PIPE='"_s + quoted + u"/prompt'"_s,
        u"RESPONSE_PIPE='"_s + quoted + u"/response'"_s,
        QString(),
        u"# A run that must not ask anyone gets no answer"_s,
        u"[ -z \"$TOVIK_ASKPASS_SILENT\" ] || exit 1"_s,
        QString(),
        u"# One request at a time, so that each answer reaches the script that asked"_s,
        u"exec 9>'"_s + quoted + u"/lock' && flock 9"_s,
        QString(),
        u"# Send the asking run and the prompt to the main app"_s,
        u"printf '%s\\n%s\\n' \"$TOVIK_ASKPASS_RUN\" \"$PROMPT\" > \"$PROMPT_PIPE\""_s,
        QString(),
        u"# Wait for and read the response; nothing at all means the user declined"_s,
        u"RESPONSE=$(cat \"$RESPONSE_PIPE\"; printf .)"_s,
        u"[ \"$RESPONSE\" != . ] || exit 1"_s,
        u"RESPONSE=${RESPONSE%.}"_s,
        u"printf '%s\\n' \"${RESPONSE%$'\\n'}\""_s,
    };
    return lines.join(u'\n');
}

void CredentialManager::start()
{
    Log::auth().debug("start: initializing credential manager");
    m_pipeDirectory = pipeDirectory();
    if (setupPipes()) {
        writeAskpassScript();
        startListener();
    }
    Log::auth().debug("start: credential manager ready");
}

bool CredentialManager::setupPipes()
{
    const QString directory = pipeDirectory();
    Log::auth().debug("setupPipes: creating pipes in %s", directory);
    const QByteArray path = nativePath(directory);
    // The temporary folder is shared between users: the folder must be new and private, never
    // one that someone else made for us to use.
    if (::mkdir(path.constData(), 0700) == 0)
        m_ownsDirectory = true;
    else if (errno != EEXIST || !m_ownsDirectory)
        return false;
    ::chmod(path.constData(), 0700);
    for (const char *name : {"/prompt", "/response"}) {
        const QByteArray pipe = path + name;
        ::unlink(pipe.constData());
        if (::mkfifo(pipe.constData(), 0600) == 0)
            ::chmod(pipe.constData(), 0600);
    }
    return true;
}

void CredentialManager::writeAskpassScript()
{
    const QString directory = pipeDirectory();
    const QString path = directory + u"/tovik-askpass.sh"_s;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(askpassScript(directory).toUtf8());
        file.commit();
    }
    ::chmod(nativePath(path).constData(), 0700);
    m_askpassScriptPath = path;
    Log::auth().debug("writeAskpassScript: script at %s", path);
}

void CredentialManager::startListener()
{
    auto shared = std::make_shared<CredentialListenerState>();
    shared->promptPipe = pipeDirectory() + u"/prompt"_s;
    shared->responsePipe = pipeDirectory() + u"/response"_s;
    shared->runs = m_askpassRuns;
    shared->manager = this;
    std::shared_future<void> ended = shared->ended.get_future().share();
    try {
        // A thread of its own: it blocks on the prompt pipe for the whole run.
        std::thread(listen, shared).detach();
    } catch (const std::system_error &) {
        return;
    }
    m_started.push_back(shared);
    m_listenerTask = std::move(shared);
    m_listenerEnded = std::move(ended);
}

bool CredentialManager::waitForListenerToEnd(std::chrono::milliseconds limit) const
{
    if (!m_listenerEnded.valid())
        return true;
    return m_listenerEnded.wait_for(limit) == std::future_status::ready;
}

std::optional<QPromise<QString>> CredentialManager::takeOwed()
{
    m_promptRun.reset();
    return std::exchange(m_responseContinuation, std::nullopt);
}

void CredentialManager::stop()
{
    Log::auth().debug("stop: shutting down credential manager");
    std::optional<QPromise<QString>> owed = takeOwed();
    if (owed) {
        Log::auth().error("stop: resuming pending continuation with empty string (prompt was in-flight)");
        resume(*owed, QString());
    }
    if (m_listenerTask) {
        // Also ends a wait of the listener for an answer or between retries.
        m_listenerTask->stopSource.request_stop();
        std::lock_guard lock(m_listenerTask->mutex);
        m_listenerTask->manager = nullptr;
    }
    m_listenerTask.reset();
    if (!m_ownsDirectory)
        return;

    const QString directory = pipeDirectory();
    const QString promptPipe = directory + u"/prompt"_s;
    const QByteArray promptPath = nativePath(promptPipe);
    // The open succeeds only while a reader has the pipe open, that is while the listener
    // waits on it; the byte ends its wait and it then sees that it is stopped.
    const int kick = openRetrying(promptPath, O_WRONLY | O_NONBLOCK);
    if (kick >= 0) {
        writeOnce(kick, QByteArray(1, '\0'));
        ::close(kick);
        Log::auth().debug("stop: kicked blocked prompt-pipe reader");
    }
    // A listener that reached its open after the kick, and a script that reached either pipe,
    // are released here rather than left waiting on a pipe that nobody can open any more. A
    // script owed an answer gets the empty one.
    releaseAndUnlink(promptPipe, std::nullopt);
    releaseAndUnlink(directory + u"/response"_s,
                     owed ? std::optional<QByteArray>(QByteArray("\n")) : std::nullopt);
    QDir(directory).removeRecursively();
    m_ownsDirectory = false;
}

QFuture<QString> CredentialManager::showPromptAndWait(const QString &prompt, const QString &run)
{
    QFuture<QString> answer = showPromptAndWait(prompt);
    m_promptRun = run;
    return answer;
}

QFuture<QString> CredentialManager::showPromptAndWait(const QString &prompt)
{
    Log::auth().debug("showPromptAndWait: showing credential prompt");
    if (auto prior = takeOwed()) {
        Log::auth().error("showPromptAndWait: prior continuation still pending, resuming with empty string");
        resume(*prior, QString());
    }
    QPromise<QString> promise;
    promise.start();
    QFuture<QString> future = promise.future();
    m_responseContinuation.emplace(std::move(promise));
    setPromptMessage(prompt.trimmed());
    setIsShowingPrompt(true);
    return future;
}

void CredentialManager::submitCredential()
{
    Log::auth().debug("submitCredential: sending response (length=%ld)", characterCount(m_userInput));
    m_consecutiveCancels = 0;
    const QString answer = m_userInput;
    // Taken before the texts change: a dismissal that reacts to isShowingPrompt going false
    // then finds no answer owed instead of answering empty in the user's place.
    std::optional<QPromise<QString>> owed = takeOwed();
    clearPrompt();
    if (owed)
        resume(*owed, answer);
}

void CredentialManager::withdrawPrompt()
{
    if (!m_responseContinuation)
        return;
    Log::auth().debug("withdrawPrompt: the question's git has ended");
    std::optional<QPromise<QString>> owed = takeOwed();
    clearPrompt();
    resume(*owed, QString());
}

void CredentialManager::cancelCredential()
{
    if (!m_responseContinuation)
        return;
    Log::auth().debug("cancelCredential: user cancelled prompt");
    ++m_consecutiveCancels;
    const std::optional<QString> run = m_promptRun;
    std::optional<QPromise<QString>> owed = takeOwed();
    clearPrompt();
    if (!run) {
        resume(*owed, QString());
        return;
    }
    // Marked before the script hears of it: by the time its git gives up, the process runner
    // knows the run was cancelled rather than failed. The bridge itself stays up, so the next
    // operation asks again and git is never pointed at a script that is gone.
    m_askpassRuns->decline(*run);
    owed->finish();
}
