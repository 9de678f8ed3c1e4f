/*
 * Keeps two token sets behind one mutex: runs in progress and, among them, declined ones. A token
 * enters through begin() and leaves both sets in end().
 */
#include "Services/AskpassRuns.h"

using namespace Qt::StringLiterals;

QString AskpassRuns::tokenVariable()
{
    return u"TOVIK_ASKPASS_RUN"_s;
}

QString AskpassRuns::silentVariable()
{
    return u"TOVIK_ASKPASS_SILENT"_s;
}

QString AskpassRuns::begin()
{
    const std::lock_guard lock(m_mutex);
    const QString token = QString::number(++m_last);
    m_running.insert(token);
    return token;
}

void AskpassRuns::end(const QString &token)
{
    const std::lock_guard lock(m_mutex);
    m_running.remove(token);
    // The mark goes with the run, so isDeclined() must be asked before end().
    m_declined.remove(token);
}

void AskpassRuns::decline(const QString &token)
{
    const std::lock_guard lock(m_mutex);
    if (m_running.contains(token))
        m_declined.insert(token);
}

bool AskpassRuns::isDeclined(const QString &token) const
{
    const std::lock_guard lock(m_mutex);
    return m_declined.contains(token);
}
