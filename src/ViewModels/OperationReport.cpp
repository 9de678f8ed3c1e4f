/*
 * Writes the ending of one operation to a log line, a usage signal and a toast. line() and
 * parameters() turn the same field list into log text and signal parameters, while done(),
 * refused() and failed() choose which outlets are used and at what log level. Nothing in the
 * object changes after construction, so one report can serve several endings.
 */
#include "ViewModels/OperationReport.h"

#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ToastManager.h"

using namespace Qt::StringLiterals;

// The logger is kept by reference and must outlive the report; the toast manager may go earlier.
OperationReport::OperationReport(const Log::Logger &log, QString key, QPointer<ToastManager> toasts,
                                 QString failurePrefix, Fields failureFields, FailureSignal failureSignal)
    : m_log(log), m_key(std::move(key)), m_toasts(std::move(toasts)), m_failurePrefix(std::move(failurePrefix)),
      m_failureFields(std::move(failureFields)), m_failureSignal(failureSignal)
{
}

QString OperationReport::line(const Fields &fields) const
{
    QString text = u"op="_s + m_key;
    // Fields keep their order: the key "repo.open" with result=ok gives "op=repo.open result=ok".
    for (const Field &field : fields)
        text += u' ' + field.name + u'=' + field.value;
    return text;
}

QMap<QString, QString> OperationReport::parameters(const Fields &fields)
{
    QMap<QString, QString> map;
    // A name given twice keeps its last value here, while the log line shows both.
    for (const Field &field : fields)
        map.insert(field.name, field.value);
    return map;
}

void OperationReport::done(const Fields &fields, const QString &toast, ToastType type, const Fields &logOnly) const
{
    // The line is passed as a value, so a "%" in it is never read as a placeholder.
    m_log.info("%{public}s", line(fields + logOnly));
    sendUsageSignal(m_key, parameters(fields));
    if (!toast.isEmpty())
        this->toast(toast, type);
}

void OperationReport::refused(const Fields &fields, const QString &toast) const
{
    m_log.debug("%{public}s", line(fields));
    this->toast(toast, ToastType::error);
}

void OperationReport::failed(const OperationFailure &failure, const QString &toastPrefix) const
{
    m_log.error("%{public}s reason=%{public}s", line(m_failureFields), failure.logSafeDescription);
    QMap<QString, QString> signalParameters = parameters(m_failureFields);
    // Inserted after the failure fields, so it replaces a field of the same name.
    signalParameters.insert(u"result"_s, u"error"_s);
    QString signal = m_key;
    if (m_failureSignal == FailureSignal::phase) {
        // Split at the first dot: "remote.branch.delete" is sent as "remote" with phase
        // "branch.delete".
        const qsizetype dot = m_key.indexOf(u'.');
        signal = m_key.left(dot);
        signalParameters.insert(u"phase"_s, m_key.mid(dot + 1));
    }
    sendUsageSignal(signal, signalParameters);
    toast(toastPrefix + failure.toastText, ToastType::error);
}

void OperationReport::toast(const QString &text, ToastType type) const
{
    if (m_toasts)
        m_toasts->show(text, type, toastDuration(type));
}
