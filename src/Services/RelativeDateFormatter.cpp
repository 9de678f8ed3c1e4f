#include "Services/RelativeDateFormatter.h"

#include "Services/IcuLocale.h"
#include "Services/LocalizationManager.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QTimer>

#include <unicode/reldatefmt.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

struct RelativeDateFormatter::Formatter
{
    QString language;
    // Null when ICU could not make one for the language.
    std::unique_ptr<icu::RelativeDateTimeFormatter> icu;
    // Texts already worded, by unit and the count's bits (-0 reads "ago", +0 would not): a
    // history of thousands of commits has few distinct ones, and ICU is slow to word each.
    QHash<QPair<int, quint64>, QString> worded;
};

namespace {

struct Amount
{
    double count;
    URelativeDateTimeUnit unit;
};

Amount largestUnit(qint64 seconds)
{
    constexpr qint64 minute = 60;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (seconds < minute)
        return {double(seconds), UDAT_REL_UNIT_SECOND};
    if (seconds < hour)
        return {double(seconds / minute), UDAT_REL_UNIT_MINUTE};
    if (seconds < day)
        return {double(seconds / hour), UDAT_REL_UNIT_HOUR};
    if (seconds < 7 * day)
        return {double(seconds / day), UDAT_REL_UNIT_DAY};
    if (seconds < 30 * day)
        return {double(seconds / (7 * day)), UDAT_REL_UNIT_WEEK};
    if (seconds < 365 * day)
        return {double(seconds / (30 * day)), UDAT_REL_UNIT_MONTH};
    return {double(seconds / (365 * day)), UDAT_REL_UNIT_YEAR};
}

std::unique_ptr<icu::RelativeDateTimeFormatter> makeFormatter(const QString &language)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        icuLocale(language), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    return formatter;
}

} // namespace

RelativeDateFormatter::RelativeDateFormatter(const LocalizationManager &localization)
    : m_localization(localization)
{
}

RelativeDateFormatter::~RelativeDateFormatter() = default;

RelativeDateFormatter &RelativeDateFormatter::shared()
{
    static RelativeDateFormatter formatter(LocalizationManager::shared());
    return formatter;
}

qint64 RelativeDateFormatter::msecsUntilChange(const QDateTime &date, const QDateTime &now)
{
    constexpr qint64 second = 1000;
    constexpr qint64 minute = 60 * second;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    const qint64 age = date.msecsTo(now);
    if (age < 0)
        return age > -minute ? second : minute;
    // The text counts whole seconds, then whole units of the largest size that fits, so it
    // changes where the age reaches the next multiple of that unit, or the next unit.
    struct Step
    {
        qint64 below;
        qint64 unit;
    };
    static constexpr std::array<Step, 7> steps{Step{minute, second}, Step{hour, minute}, Step{day, hour},
                                               Step{7 * day, day},   Step{30 * day, 7 * day},
                                               Step{365 * day, 30 * day}, Step{std::numeric_limits<qint64>::max(), 365 * day}};
    for (const Step &step : steps) {
        if (age < step.below) {
            const qint64 next = std::min((age / step.unit + 1) * step.unit, step.below);
            return std::max<qint64>(1, next - age);
        }
    }
    return 365 * day;
}

void RelativeDateFormatter::scheduleRefresh(QTimer &timer, std::optional<qint64> wait)
{
    if (!wait) {
        timer.stop();
        return;
    }
    // A little late rather than early, so the text has changed when it fires; dates a day old
    // wake the timer at most once an hour.
    constexpr qint64 hour = 3'600'000;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(int(std::clamp<qint64>(*wait + 10, 100, hour)));
}

QString RelativeDateFormatter::text(const QDateTime &date, const QDateTime &now) const
{
    const qint64 offset = now.secsTo(date);
    const Amount amount = largestUnit(offset < 0 ? -offset : offset);
    // A negative count reads "… ago"; ICU reads the sign bit, so a moment equal to now (-0.0)
    // reads "0 sec. ago" too.
    const double count = offset > 0 ? amount.count : -amount.count;

    const QString language = m_localization.currentLanguage();
    std::lock_guard lock(m_lock);
    if (!m_formatter || m_formatter->language != language)
        m_formatter = std::make_unique<Formatter>(Formatter{language, makeFormatter(language), {}});
    if (!m_formatter->icu)
        return QString();
    const QPair<int, quint64> key(int(amount.unit), std::bit_cast<quint64>(count));
    if (const auto known = m_formatter->worded.constFind(key); known != m_formatter->worded.cend())
        return *known;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    m_formatter->icu->formatNumeric(count, amount.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    QString worded(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    // Counts of years have no end; the other units few values each.
    if (m_formatter->worded.size() >= 4096)
        m_formatter->worded.clear();
    m_formatter->worded.insert(key, worded);
    return worded;
}
