/*
 * Turns the raw values that a subclass's read() returns into typed answers; a missing value, a
 * wrong type and an unknown number all end as nothing.
 */
#include "Services/DesktopSettingsProtocol.h"

std::optional<ColorScheme> DesktopSettingsProtocol::colorScheme()
{
    const std::optional<QVariant> value =
        read(QString::fromUtf16(appearanceGroup), QString::fromUtf16(colorSchemeKey));
    return value ? colorSchemeFromValue(*value) : std::nullopt;
}

std::optional<bool> DesktopSettingsProtocol::animationsEnabled()
{
    const std::optional<QVariant> value = read(QString::fromUtf16(interfaceGroup), QString::fromUtf16(animationsKey));
    // The type is checked first because toBool() also converts numbers and strings, so an integer
    // 0 would otherwise pass for false.
    if (!value || value->typeId() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

std::optional<ColorScheme> DesktopSettingsProtocol::colorSchemeFromValue(const QVariant &value)
{
    // The portal sends an unsigned 32-bit number; only whole numbers count.
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    // Widened to 64 bits so that a large number such as 4294967297 cannot wrap round to 1.
    switch (value.toLongLong()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}
