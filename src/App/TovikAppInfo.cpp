/*
 * Builds the program's AppInfo from texts fixed at compile time, passing on each empty one as
 * missing so that AppInfo's fallbacks apply.
 */
#include "App/TovikAppInfo.h"

namespace {

// A value configured empty counts as missing.
std::optional<QString> configured(const char *value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

AppInfo tovikAppInfo()
{
    return {configured(TOVIK_DISPLAY_NAME), configured(TOVIK_BUNDLE_NAME), configured(TOVIK_VERSION),
            configured(TOVIK_BUILD_NUMBER), configured(TOVIK_COPYRIGHT)};
}
