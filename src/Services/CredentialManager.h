#pragma once

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class AskpassRuns;
// What a listener thread shares with its manager (defined where the listener is).
struct CredentialListenerState;

// Carries the questions that git (or the ssh it starts) asks through its askpass program to the
// user, and the answers back. git runs a small script from a private folder of this run; the
// script sends its question through the named pipe "prompt" and prints what comes back through
// "response". A listener thread waits on the prompt pipe and hands each question to the GUI
// thread, where the prompt sheet shows promptMessage while isShowingPrompt is true and answers
// through submitCredential() or cancelCredential().
//
// Lives on the GUI thread: every member is called there. Answers are never logged or stored;
// they go only into the response pipe.
class CredentialManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShowingPrompt READ isShowingPrompt WRITE setIsShowingPrompt
                   NOTIFY isShowingPromptChanged)
    Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY promptMessageChanged)
    Q_PROPERTY(QString userInput READ userInput WRITE setUserInput NOTIFY userInputChanged)

public:
    // Makes nothing on disk; start() does.
    explicit CredentialManager(QObject *parent = nullptr);
    // Leaves the folder and a started listener in place (only stop() tears the bridge down); a
    // question still waiting for the user is answered with the empty text.
    ~CredentialManager() override;
    CredentialManager(const CredentialManager &) = delete;
    CredentialManager &operator=(const CredentialManager &) = delete;

    bool isShowingPrompt() const { return m_isShowingPrompt; }
    void setIsShowingPrompt(bool showing);
    QString promptMessage() const { return m_promptMessage; }
    QString userInput() const { return m_userInput; }
    void setUserInput(const QString &text);

    // The script git runs as GIT_ASKPASS and SSH_ASKPASS; empty until start() has made it.
    QString askpassScriptPath() const { return m_askpassScriptPath; }
    // 36 upper-case characters of a new UUID, fixed for the object's life.
    QString sessionID() const { return m_sessionID; }
    // The temporary folder + "/tovik-askpass-" + sessionID. Fixed by start(), so stop() removes
    // the folder that start() made even when TMPDIR changes in between.
    QString pipeDirectory() const;
    // Questions withdrawn by cancelCredential() since the last submitCredential().
    std::int64_t consecutiveCancels() const { return m_consecutiveCancels; }
    // Whether a listener runs for this bridge (started and not stopped).
    bool hasListener() const { return m_listenerTask != nullptr; }
    // Which git runs are asking and which of them the user turned down; the process runner
    // shares it.
    std::shared_ptr<AskpassRuns> askpassRuns() const { return m_askpassRuns; }

    // Makes the private folder (0700) with the two pipes and the script, and starts the
    // listener. When the folder cannot be made as ours (for example it already exists), nothing
    // is made, no listener starts and askpassScriptPath stays empty, so no git child is ever
    // pointed at a file this run did not write.
    void start();
    // Answers a question still owed with the empty text, ends the listener and removes the
    // pipes, the script and the folder. Never blocks; calling it again does no harm.
    void stop();

    // Shows the question and completes with the user's answer, or with the empty text when it
    // is cancelled, replaced by a newer question or the bridge stops.
    QFuture<QString> showPromptAndWait(const QString &prompt);
    // The same for a question that the git run `run` asked through the script: a cancel marks
    // the run as declined and completes without an answer, so that the script answers nothing.
    QFuture<QString> showPromptAndWait(const QString &prompt, const QString &run);
    // Answers the question shown with userInput.
    void submitCredential();
    // Takes the question down when the script that asked has gone (its git was ended, or
    // cancelled): nothing is answered and no cancel is counted.
    void withdrawPrompt();
    // Turns the question shown down (a question of a git run ends that run); does nothing when
    // no answer is owed, so a dismissal that follows a submit or a cancel is not counted. The
    // bridge stays up: the next operation asks again.
    void cancelCredential();

    // Whether the last started listener has ended within the limit (true when none started).
    // For the application's exit and for tests: stop() itself never waits.
    bool waitForListenerToEnd(std::chrono::milliseconds limit) const;

    // The script for a pipe folder: the folder is inserted between single quotes.
    static QString askpassScript(const QString &pipeDirectory);

Q_SIGNALS:
    void isShowingPromptChanged(bool showing);
    void promptMessageChanged(const QString &message);
    void userInputChanged(const QString &text);

private:
    bool setupPipes();
    void writeAskpassScript();
    void startListener();
    void setPromptMessage(const QString &message);
    void clearPrompt();
    // Takes the wait of the question shown, if any, and forgets whose it was.
    std::optional<QPromise<QString>> takeOwed();

    const QString m_sessionID;
    std::optional<QString> m_pipeDirectory;
    bool m_ownsDirectory = false;
    QString m_askpassScriptPath;

    bool m_isShowingPrompt = false;
    QString m_promptMessage;
    QString m_userInput;
    std::int64_t m_consecutiveCancels = 0;
    std::optional<QPromise<QString>> m_responseContinuation;
    // The git run whose question is shown, when the listener showed it.
    std::optional<QString> m_promptRun;
    const std::shared_ptr<AskpassRuns> m_askpassRuns;

    std::shared_ptr<CredentialListenerState> m_listenerTask;
    std::shared_future<void> m_listenerEnded;
    // Every listener this object started, so that the destructor can tell each one it is gone.
    std::vector<std::shared_ptr<CredentialListenerState>> m_started;
};
