/*
 * Parses the name as a BCP 47 tag, "en_US" becoming "en-US" first, and falls back to ICU's own
 * parsing.
 */
#include "Services/IcuLocale.h"

icu::Locale icuLocale(const QString &name)
{
    UErrorCode status = U_ZERO_ERROR;
    QString tag = name;
    tag.replace(u'_', u'-');
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus())
        return icu::Locale(name.toUtf8().constData());
    return locale;
}
