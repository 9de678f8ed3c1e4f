#pragma once

#include "Support/LocalizedError.h"

#include <QtCore/QString>

#include <exception>
#include <optional>
#include <utility>

// A change refused at its turn because the ref it was asked on is no longer as the user saw it:
// the branch is no longer checked out, or the branch, tag or remote branch points elsewhere.
// Nothing was done; the caller says so in its own words.
class StaleRefError : public LocalizedError
{
public:
    enum class Reason {
        // Another branch, or a detached HEAD, is checked out.
        notCheckedOut,
        // The ref points at another commit or object, or is gone.
        moved,
        // The remote's branch is no longer at the tip last fetched.
        movedOnRemote,
    };

    // `ref` as the user reads it ("main", "v1", "origin/topic"); `description` says what was
    // found, for a caller that shows failures as they are.
    StaleRefError(Reason reason, QString ref, QString description)
        : m_reason(reason), m_ref(std::move(ref)), m_description(std::move(description))
    {
    }

    Reason reason() const { return m_reason; }
    const QString &ref() const { return m_ref; }
    QString errorDescription() const override { return m_description; }

    void raise() const override { throw *this; }
    StaleRefError *clone() const override { return new StaleRefError(*this); }

private:
    Reason m_reason;
    QString m_ref;
    QString m_description;
};

// The refusal `error` holds, when it holds one.
inline std::optional<StaleRefError> staleRefOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const StaleRefError &stale) {
        return stale;
    } catch (...) {
    }
    return std::nullopt;
}
