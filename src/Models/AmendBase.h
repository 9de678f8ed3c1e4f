#pragma once

#include "Support/LocalizedError.h"

#include <QtCore/QString>

#include <optional>

// The commit an amend replaces, as the commit form saw it when Amend was ticked: the amend goes
// ahead only while HEAD is still that commit on that branch.
struct AmendBase
{
    // Full hash; empty when the branch had no commit yet.
    QString commit;
    // The branch HEAD was on; none for a detached HEAD.
    std::optional<QString> branch;

    friend bool operator==(const AmendBase &, const AmendBase &) = default;
};

// An amend refused because HEAD is no longer what Amend was ticked on: nothing was committed.
class AmendBaseMovedError : public LocalizedError
{
public:
    AmendBaseMovedError(AmendBase asked, AmendBase now) : m_asked(std::move(asked)), m_now(std::move(now)) {}

    const AmendBase &asked() const { return m_asked; }
    const AmendBase &now() const { return m_now; }

    QString errorDescription() const override
    {
        return QStringLiteral("nothing was committed: HEAD has moved since Amend was ticked");
    }
    void raise() const override { throw *this; }
    AmendBaseMovedError *clone() const override { return new AmendBaseMovedError(*this); }

private:
    AmendBase m_asked;
    AmendBase m_now;
};
