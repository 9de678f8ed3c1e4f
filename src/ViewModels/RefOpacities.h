#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

// The opacity of each ref pill on one row of the graph, keyed by the ref's identity text
// ("localBranch:main"). A row holds a few pills, and a rebuild makes one of these for nearly every
// one of 2,000 rows: a short list costs a fraction of a hash table there.
class RefOpacities
{
public:
    // The opacity stored for the key, or `fallback`.
    double value(const QString &key, double fallback = 0) const;
    // A key stored before keeps its place and takes the new opacity.
    void insert(const QString &key, double opacity);
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The same pairs as a hash, as the painted columns read them.
    QHash<QString, double> toHash() const;

    friend bool operator==(const RefOpacities &, const RefOpacities &) = default;

private:
    QList<std::pair<QString, double>> m_entries;
};
