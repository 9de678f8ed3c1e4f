#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// The dates of the blame and history sheets, in the chosen language and the system time zone.
// Each formatter is made once per process, on first use. GUI thread only.
namespace SheetDateFormats {

// Short date and short time: "1/2/24, 3:04 PM".
QString blameDate(const QDateTime &moment);
// Medium date and short time: "Jan 2, 2024, 3:04 PM".
QString historyDate(const QDateTime &moment);

} // namespace SheetDateFormats
