#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One run of consecutive lines of a file that the same commit last changed.
struct BlameEntry
{
    QString hash;               // full hash of the commit
    qint64 finalLineNumber = 0; // line number of the run's first line in the current file, from 1
    QStringList lines;          // without line breaks, in file order
    QString authorName;
    QDateTime authorDate;       // UTC
    QString summary;
    QString filename;           // the file's path in that commit

    QString id() const { return hash + u':' + QString::number(finalLineNumber); }

    // A run is identified by where it starts; its content does not take part.
    friend bool operator==(const BlameEntry &a, const BlameEntry &b)
    {
        return a.hash == b.hash && a.finalLineNumber == b.finalLineNumber;
    }
};

inline size_t qHash(const BlameEntry &entry, size_t seed = 0) noexcept
{
    return qHashMulti(seed, entry.hash, entry.finalLineNumber);
}
