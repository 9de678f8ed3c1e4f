#pragma once

#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastType.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>

class ToastManager;

namespace Log {
class Logger;
}

// How one operation tells how it ended. Its key names both the log line ("op=<key> name=value
// ...") and the usage signal, whose parameters are the same fields; the toast goes to the
// manager while it lives. Field values are fixed words and numbers, never names or paths.
class OperationReport
{
public:
    struct Field
    {
        QString name;
        QString value;
    };
    using Fields = QList<Field>;

    // Where a failure's usage signal goes: under the key itself with result=error, or under the
    // key's first word with result=error and phase=<the rest of the key>.
    enum class FailureSignal { key, phase };

    // failureFields go into a failure's line, before its reason, and into its signal.
    OperationReport(const Log::Logger &log, QString key, QPointer<ToastManager> toasts, QString failurePrefix,
                    Fields failureFields = {}, FailureSignal failureSignal = FailureSignal::key);

    // An ending that is not a failure: an info line, the signal, and the toast when there is one.
    // logOnly fields follow the others in the line and stay out of the signal.
    void done(const Fields &fields, const QString &toast = {}, ToastType type = ToastType::notice,
              const Fields &logOnly = {}) const;
    // A refusal before git ran: a debug line and an error toast, no signal.
    void refused(const Fields &fields, const QString &toast) const;
    // A failed step: an error line with the failure's log-safe reason, the failure signal and an
    // error toast of the prefix and the failure's toast text.
    void failed(const OperationFailure &failure) const { failed(failure, m_failurePrefix); }
    void failed(const OperationFailure &failure, const QString &toastPrefix) const;
    // True when the call gave a value; a failure is reported, a cancelled call ends silently.
    template <class T>
    bool passed(const ServiceAnswer<T> &answer, const QString &toastPrefix = {}) const
    {
        if (answer.failure)
            failed(*answer.failure, toastPrefix.isEmpty() ? m_failurePrefix : toastPrefix);
        return answer.value.has_value();
    }
    void toast(const QString &text, ToastType type = ToastType::notice) const;

    // "op=<key> name=value ...": the text of the line, and the signal's parameters.
    QString line(const Fields &fields) const;
    static QMap<QString, QString> parameters(const Fields &fields);

private:
    const Log::Logger &m_log;
    QString m_key;
    QPointer<ToastManager> m_toasts;
    QString m_failurePrefix;
    Fields m_failureFields;
    FailureSignal m_failureSignal;
};
