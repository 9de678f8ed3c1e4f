/*
 * Collects log records through a sink installed for the object's lifetime. The sink appends under
 * the mutex, and the readers take the same mutex, so records may arrive from other threads while a
 * test looks at them. Both lines() overloads complete the area to a full category name and compare
 * it exactly: a subcategory's lines are left out.
 */
#include "support/RecordingLogSink.h"

#include <QtCore/QLoggingCategory>

using namespace Qt::StringLiterals;

RecordingLogSink::RecordingLogSink()
{
    QLoggingCategory::setFilterRules(u"com.tovik.Tovik.*=true"_s);
    Log::setSink([this](const Log::Record &record) {
        std::lock_guard lock(m_mutex);
        m_records.append(record);
    });
}

RecordingLogSink::~RecordingLogSink()
{
    // The sink's lambda captures this, so it is taken out before the members are destroyed.
    Log::setSink({});
    QLoggingCategory::setFilterRules(QString());
}

QList<Log::Record> RecordingLogSink::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

QStringList RecordingLogSink::lines(const QString &area) const
{
    const QString category = u"com.tovik.Tovik."_s + area;
    QStringList out;
    std::lock_guard lock(m_mutex);
    for (const auto &record : m_records)
        if (record.category == category)
            out.append(record.text);
    return out;
}

QStringList RecordingLogSink::lines(const QString &area, Log::Level level) const
{
    const QString category = u"com.tovik.Tovik."_s + area;
    QStringList out;
    std::lock_guard lock(m_mutex);
    for (const auto &record : m_records)
        if (record.category == category && record.level == level)
            out.append(record.text);
    return out;
}

void RecordingLogSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
}
