#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// The family a catalogue theme belongs to. Carried as data only: nothing groups or shows it.
enum class ThemeCategory {
    signature,
    elegant,
    energetic,
    nomad,
    archival,
    casual,
    colorful,
    morandi,
    accessibility,
    mecha,
    cyberpunk,
    artistic,
    surprise,
    inspiredKara,
    inspiredAkh,
    inspiredJanar,
    inspiredJol,
};

// "signature", ..., "inspired-kara", "inspired-akh", "inspired-janar", "inspired-jol".
QString rawValue(ThemeCategory category);
// Only an exact raw text names a category ("Signature" and "inspiredKara" name none).
std::optional<ThemeCategory> themeCategoryFromRawValue(QStringView text);
// Every category, in declared order.
const QList<ThemeCategory> &allThemeCategories();
size_t qHash(ThemeCategory category, size_t seed = 0) noexcept;
