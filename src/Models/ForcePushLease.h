#pragma once

#include <QtCore/QString>

// What a forced push may replace: the remote branch as its remote-tracking ref showed it when the
// user confirmed the push. The push goes through only while the remote still holds that tip.
struct ForcePushLease
{
    // Full name, such as "refs/remotes/origin/main".
    QString trackingRef;
    // Full hash of the tip the confirmation counted against.
    QString tip;

    friend bool operator==(const ForcePushLease &, const ForcePushLease &) = default;
};
