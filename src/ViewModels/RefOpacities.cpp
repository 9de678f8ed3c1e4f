/*
 * Finds a ref's opacity by scanning a short list of pairs, in which insert keeps every key unique.
 */
#include "ViewModels/RefOpacities.h"

#include <algorithm>

double RefOpacities::value(const QString &key, double fallback) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&key](const std::pair<QString, double> &entry) { return entry.first == key; });
    return found != m_entries.cend() ? found->second : fallback;
}

void RefOpacities::insert(const QString &key, double opacity)
{
    // Overwriting in place keeps the order of first insertion, which the defaulted comparison also
    // sees: main then dev is unequal to dev then main.
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = opacity;
            return;
        }
    }
    m_entries.append({key, opacity});
}

QHash<QString, double> RefOpacities::toHash() const
{
    QHash<QString, double> hash;
    hash.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        hash.insert(entry.first, entry.second);
    return hash;
}
