#pragma once

#include <QtCore/QString>

#include <unicode/locid.h>

// The ICU locale of a language setting. The setting speaks BCP 47 ("zh-Hans"); ICU names
// ("en_US") work as well.
icu::Locale icuLocale(const QString &name);
