#pragma once

#include <QtCore/QDateTime>

// The moment `daysAgo` days and `hoursAgo` hours before now, in UTC. A day is always 24 hours,
// also across a change to or from daylight-saving time.
QDateTime previewDate(qint64 daysAgo, qint64 hoursAgo);
