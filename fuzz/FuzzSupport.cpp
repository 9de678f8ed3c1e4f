/*
 * Turns raw fuzz input into Qt strings and byte arrays by explicit length, so a NUL inside the
 * input does not cut it short, and ends the process when a check fails.
 */
#include "FuzzSupport.h"

#include <QtCore/QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

QString decoded(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

void quietLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.tovik.Tovik.*=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// An empty text passes, so a caller that needs digits has to check the length itself. With
// lowerCaseOnly, "aF" fails at the 'F'.
bool isHex(QStringView text, bool lowerCaseOnly)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool lower = u >= u'a' && u <= u'f';
        const bool upper = !lowerCaseOnly && u >= u'A' && u <= u'F';
        if (!digit && !lower && !upper)
            return false;
    }
    return true;
}

} // namespace Fuzz
