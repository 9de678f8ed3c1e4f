#pragma once

#include "Support/Log.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <mutex>

// Records every log line while it lives, with every Tovik category switched on at every level.
class RecordingLogSink
{
public:
    RecordingLogSink();
    ~RecordingLogSink();
    RecordingLogSink(const RecordingLogSink &) = delete;
    RecordingLogSink &operator=(const RecordingLogSink &) = delete;

    QList<Log::Record> records() const;
    // The texts of one category, given by its area ("git", "parser", ...), in order.
    QStringList lines(const QString &area) const;
    // The texts of one category and level.
    QStringList lines(const QString &area, Log::Level level) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<Log::Record> m_records;
};
