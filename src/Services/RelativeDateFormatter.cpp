#include "Services/RelativeDateFormatter.h"

#include "Services/IcuLocale.h"
#include "Services/LocalizationManager.h"

#include <unicode/reldatefmt.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <cmath>

struct RelativeDateFormatter::Formatter
{
    QString language;
    // Null when ICU could not make one for the language.
    std::unique_ptr<icu::RelativeDateTimeFormatter> icu;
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
        m_formatter = std::make_unique<Formatter>(Formatter{language, makeFormatter(language)});
    if (!m_formatter->icu)
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    m_formatter->icu->formatNumeric(count, amount.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
