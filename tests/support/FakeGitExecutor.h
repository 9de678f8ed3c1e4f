#pragma once

#include "Services/GitExecutorProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

// A stand-in for the process runner: it records every call and answers from a table keyed by the
// exact argument list, else with a default answer (empty output unless set). Safe to use from
// any thread, as the real one is.
class FakeGitExecutor : public GitExecutorProtocol
{
public:
    struct Call
    {
        QStringList args;
        QString repoPath;
        // Empty for the forms that take none.
        std::map<QString, QString> environment;
        bool raw = false;
        // What runWithInput or runRawWithInput gave git on standard input; absent for the other forms.
        std::optional<QByteArray> input;
    };

    // Output bytes, or an exception to throw instead.
    struct Answer
    {
        QByteArray output;
        std::exception_ptr error;
    };

    // Answers calls with exactly these arguments. Several answers for one argument list are given
    // out in turn; the last one then keeps being given.
    void answer(const QStringList &args, const QString &output);
    void answerRaw(const QStringList &args, const QByteArray &output);
    template <class E>
    void fail(const QStringList &args, const E &error)
    {
        add(args, Answer{{}, std::make_exception_ptr(error)});
    }

    // For calls whose argument list has no row.
    void setDefaultOutput(const QString &output);
    template <class E>
    void setDefaultFailure(const E &error)
    {
        std::lock_guard lock(m_mutex);
        m_default = Answer{{}, std::make_exception_ptr(error)};
    }

    // Runs on the calling thread before each call is answered, outside the lock: a test may block
    // there to hold an operation, or throw.
    void setOnCall(std::function<void(const Call &)> hook);

    QList<Call> calls() const;
    QList<QStringList> argumentLists() const;
    void clearCalls();

    QString run(const QStringList &args, const QString &repoPath) override;
    QString run(const QStringList &args, const QString &repoPath,
                const std::map<QString, QString> &environment) override;
    QByteArray runRaw(const QStringList &args, const QString &repoPath) override;
    QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override;
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override;
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                               const std::map<QString, QString> &environment) override;

    QString gitPath() override;
    QString gitVersion() override;
    void setGitPath(const std::optional<QString> &path) override;

private:
    void add(const QStringList &args, Answer answer);
    QByteArray respond(Call call);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    QHash<QStringList, QList<Answer>> m_answers;
    Answer m_default;
    std::function<void(const Call &)> m_onCall;
    std::optional<QString> m_gitPath;
};
