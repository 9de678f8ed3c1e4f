#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <mutex>

// The git runs that may ask a question through the askpass script. Each run carries a token of
// its own in its environment, the script sends it along with the question, and a question that
// the user cancels marks its run: the process runner then ends that run as cancelled instead of
// letting git go on to its next question. Thread-safe.
class AskpassRuns
{
public:
    // The environment variable that carries a run's token to the script.
    static QString tokenVariable();
    // Set in a run's environment, the script answers nothing without asking, so git gives up
    // where it would ask the user.
    static QString silentVariable();

    // A new token, known until end().
    QString begin();
    void end(const QString &token);
    // The user cancelled a question of this run. A token that is not running is ignored.
    void decline(const QString &token);
    bool isDeclined(const QString &token) const;

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_last = 0;
    QSet<QString> m_running;
    QSet<QString> m_declined;
};
