#pragma once

#include "Support/LocalizedError.h"

#include <QtCore/QFuture>

#include <exception>

// A git operation that this build does not perform yet.
class NotImplementedError : public LocalizedError
{
public:
    explicit NotImplementedError(const QString &operationName) : m_operationName(operationName) {}

    const QString &operationName() const { return m_operationName; }
    QString errorDescription() const override
    {
        return m_operationName + QStringLiteral(" is not implemented yet");
    }

    void raise() const override { throw *this; }
    NotImplementedError *clone() const override { return new NotImplementedError(*this); }

private:
    QString m_operationName;
};

// A future that has already failed with NotImplementedError for the named operation.
template <class T>
QFuture<T> notImplementedFuture(const QString &operationName)
{
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(NotImplementedError(operationName)));
}
