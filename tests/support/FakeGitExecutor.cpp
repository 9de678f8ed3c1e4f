/*
 * Plays the git runner without starting a process. All the run forms build a Call and pass it to
 * respond, which records it, runs the hook, and picks an answer by the argument list alone: the
 * repository, environment, input and raw flag are recorded but do not affect the choice. The text
 * forms decode the answer's bytes as UTF-8, the raw forms return them as they are. One mutex
 * guards the tables, and is never held while the hook runs.
 */
#include "support/FakeGitExecutor.h"

using namespace Qt::StringLiterals;

void FakeGitExecutor::add(const QStringList &args, Answer answer)
{
    std::lock_guard lock(m_mutex);
    // Every list in the table has at least one answer, because a row is created only by appending
    // to it. respond relies on this when it takes the first one.
    m_answers[args].append(std::move(answer));
}

void FakeGitExecutor::answer(const QStringList &args, const QString &output)
{
    add(args, Answer{output.toUtf8(), {}});
}

void FakeGitExecutor::answerRaw(const QStringList &args, const QByteArray &output)
{
    add(args, Answer{output, {}});
}

void FakeGitExecutor::setDefaultOutput(const QString &output)
{
    std::lock_guard lock(m_mutex);
    m_default = Answer{output.toUtf8(), {}};
}

void FakeGitExecutor::setOnCall(std::function<void(const Call &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_onCall = std::move(hook);
}

QList<FakeGitExecutor::Call> FakeGitExecutor::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<QStringList> FakeGitExecutor::argumentLists() const
{
    std::lock_guard lock(m_mutex);
    QList<QStringList> lists;
    for (const Call &call : m_calls)
        lists.append(call.args);
    return lists;
}

void FakeGitExecutor::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

QByteArray FakeGitExecutor::respond(Call call)
{
    std::function<void(const Call &)> hook;
    {
        std::lock_guard lock(m_mutex);
        // Noted before the hook, so a call that the hook blocks or ends by throwing still shows up
        // in calls().
        m_calls.append(call);
        hook = m_onCall;
    }
    if (hook)
        hook(call);

    Answer answer;
    {
        // The answer is picked after the hook, so one added by the hook can serve this very call.
        std::lock_guard lock(m_mutex);
        const auto it = m_answers.find(call.args);
        if (it == m_answers.end()) {
            answer = m_default;
        } else {
            // With answers "a" and "b" the calls get "a", "b", "b": the first is removed only
            // while another follows it. Failures take their turn in the same way.
            answer = it->constFirst();
            if (it->size() > 1)
                it->removeFirst();
        }
    }
    if (answer.error)
        std::rethrow_exception(answer.error);
    return answer.output;
}

QString FakeGitExecutor::run(const QStringList &args, const QString &repoPath)
{
    return QString::fromUtf8(respond(Call{args, repoPath, {}, false, std::nullopt}));
}

QString FakeGitExecutor::run(const QStringList &args, const QString &repoPath,
                             const std::map<QString, QString> &environment)
{
    return QString::fromUtf8(respond(Call{args, repoPath, environment, false, std::nullopt}));
}

QByteArray FakeGitExecutor::runRaw(const QStringList &args, const QString &repoPath)
{
    return respond(Call{args, repoPath, {}, true, std::nullopt});
}

QString FakeGitExecutor::runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input)
{
    return QString::fromUtf8(respond(Call{args, repoPath, {}, false, input}));
}

QByteArray FakeGitExecutor::runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input)
{
    return respond(Call{args, repoPath, {}, true, input});
}

QByteArray FakeGitExecutor::runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                                            const std::map<QString, QString> &environment)
{
    return respond(Call{args, repoPath, environment, true, input});
}

QString FakeGitExecutor::gitPath()
{
    // Does not go through respond, so asking for the path leaves no entry in calls().
    std::lock_guard lock(m_mutex);
    return m_gitPath.value_or(u"/usr/bin/git"_s);
}

QString FakeGitExecutor::gitVersion()
{
    return u"git version 2.39.2"_s;
}

void FakeGitExecutor::setGitPath(const std::optional<QString> &path)
{
    std::lock_guard lock(m_mutex);
    m_gitPath = path;
}
