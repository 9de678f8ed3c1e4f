#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

// Readable values in GoogleTest's failure messages. Included into every test file by the build,
// so a comparison of Qt values never prints raw bytes.
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "b\"" << value.toPercentEncoding(" /:=@,.-_~+'\"()[]<>!?*&^$#|").toStdString() << '"';
}

inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(value.at(i), os);
    }
    *os << '}';
}

inline void PrintTo(const QDateTime &value, std::ostream *os)
{
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}
