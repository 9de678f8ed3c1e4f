#pragma once

#include <QtCore/QString>

// Whether git reads a configuration value as true: "true", "yes" or "on" in any case, or a
// decimal integer other than 0. Everything else ("", "false", "no", "off", "0", other text) is
// false.
bool gitConfigBooleanIsTrue(const QString &value);
