#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// One record as git prints it with the history or the graph log format: every field after a NUL
// and the mark ".", then the record's closing NUL and the line break git adds after a record.
inline QString logRecord(const QStringList &fields)
{
    QString record;
    for (const QString &field : fields)
        record += QChar(0x00) + u'.' + field;
    return record + QChar(0x00) + u'\n';
}

// A full hash made from two numbers.
inline QString numberedHash(int n, int side = 0)
{
    return QStringLiteral("%1%2").arg(side, 8, 16, QLatin1Char('0')).arg(n, 32, 16, QLatin1Char('0'));
}

// The parents of the n-th record of `manyMergesLog`: the next record, then 20 hashes that no
// record has.
inline QStringList numberedParents(int n)
{
    QStringList parents{numberedHash(n + 1)};
    for (int side = 1; side <= 20; ++side)
        parents.append(numberedHash(n, side));
    return parents;
}

// `count` records of a log format whose fields 2, 3 and 4 are the parents and the author's name
// and e-mail, the n-th with numberedHash(n), numberedParents(n) and person n % people ("Person 3",
// "p3@example.invalid"). `fields` gives a record's fields for a hash.
inline QString manyMergesLog(const std::function<QStringList(const QString &)> &fields, int count, int people)
{
    QString output;
    for (int n = 0; n < count; ++n) {
        QStringList f = fields(numberedHash(n));
        f[2] = numberedParents(n).join(QLatin1Char(' '));
        f[3] = QStringLiteral("Person %1").arg(n % people);
        f[4] = QStringLiteral("p%1@example.invalid").arg(n % people);
        output += logRecord(f);
    }
    return output;
}
