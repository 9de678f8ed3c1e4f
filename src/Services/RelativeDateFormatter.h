#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

class LocalizationManager;
class QTimer;

// Words a moment relative to another in the chosen language, with abbreviated units: "5 sec. ago",
// "3 min. ago", "2 hr. ago", "3 days ago". The unit is the largest that fits (weeks from 7 days,
// 30-day months, 365-day years); a moment after `now` reads "in …". Follows the language of its
// localisation manager, which announces no change, so the language is compared on every call.
// Safe to call from any thread.
class RelativeDateFormatter
{
public:
    explicit RelativeDateFormatter(const LocalizationManager &localization);
    ~RelativeDateFormatter();
    RelativeDateFormatter(const RelativeDateFormatter &) = delete;
    RelativeDateFormatter &operator=(const RelativeDateFormatter &) = delete;

    // One formatter for the whole program, over the shared localisation manager.
    static RelativeDateFormatter &shared();

    QString text(const QDateTime &date, const QDateTime &now) const;

    // Milliseconds from `now` until text(date, …) reads differently: at least 1. A moment after
    // `now` is looked at again within a second, or a minute when it is further away.
    static qint64 msecsUntilChange(const QDateTime &date, const QDateTime &now);
    // The soonest msecsUntilChange among the valid dates `dateOf` gives for `items`; none when no
    // item is dated.
    template <typename Items, typename DateOf>
    static std::optional<qint64> msecsUntilAnyChange(const Items &items, const QDateTime &now, DateOf dateOf)
    {
        std::optional<qint64> soonest;
        for (const auto &item : items) {
            const QDateTime date = dateOf(item);
            if (!date.isValid())
                continue;
            const qint64 wait = msecsUntilChange(date, now);
            soonest = soonest ? std::min(*soonest, wait) : wait;
        }
        return soonest;
    }
    // Starts the timer once, to fire just after the soonest of the shown dates reads differently
    // (`wait`, from msecsUntilChange); stops it when nothing shown is dated.
    static void scheduleRefresh(QTimer &timer, std::optional<qint64> wait);

private:
    struct Formatter;

    const LocalizationManager &m_localization;
    mutable std::mutex m_lock;
    // Made for the language it names; remade when the language changes.
    mutable std::unique_ptr<Formatter> m_formatter;
};
