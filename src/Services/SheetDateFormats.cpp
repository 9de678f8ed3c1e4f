/*
 * Formats moments through ICU: each public function keeps its own formatter in a local static and
 * hands it to one shared helper. The language is read when that formatter is made, so a later
 * change does not reach it.
 */
#include "Services/SheetDateFormats.h"

#include "Services/IcuLocale.h"
#include "Services/LocalizationManager.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

std::unique_ptr<icu::DateFormat> makeFormat(icu::DateFormat::EStyle dateStyle)
{
    return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
        dateStyle, icu::DateFormat::kShort, icuLocale(LocalizationManager::shared().currentLanguage())));
}

QString format(const icu::DateFormat *formatter, const QDateTime &moment)
{
    // ICU may fail to create a formatter; that or an invalid moment gives an empty string.
    if (!formatter || !moment.isValid())
        return {};
    icu::UnicodeString text;
    formatter->format(UDate(moment.toMSecsSinceEpoch()), text);
    // Both sides hold UTF-16; the length is passed because getBuffer() promises no terminating
    // NUL.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString SheetDateFormats::blameDate(const QDateTime &moment)
{
    static const std::unique_ptr<icu::DateFormat> formatter = makeFormat(icu::DateFormat::kShort);
    return format(formatter.get(), moment);
}

QString SheetDateFormats::historyDate(const QDateTime &moment)
{
    static const std::unique_ptr<icu::DateFormat> formatter = makeFormat(icu::DateFormat::kMedium);
    return format(formatter.get(), moment);
}
