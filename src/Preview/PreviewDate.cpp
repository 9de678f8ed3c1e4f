/*
 * Subtracts an age in seconds from the clock: 1 day 2 hours is 93600.
 */
#include "Preview/PreviewDate.h"

QDateTime previewDate(qint64 daysAgo, qint64 hoursAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-3600 * (daysAgo * 24 + hoursAgo));
}
