#include "Services/SafeFileOpening.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QMimeType>

using namespace Qt::StringLiterals;

bool mayOpenWithDefaultApplication(const QString &absolutePath)
{
    const QFileInfo info(absolutePath);
    if (!info.exists())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info.canonicalFilePath().isEmpty() ? absolutePath
                                                                                                : info.canonicalFilePath());
    // A desktop entry is text to the database, but opening it runs its command.
    if (type.inherits(u"application/x-desktop"_s))
        return false;
    const bool isText = type.inherits(u"text/plain"_s);
    static const QStringList programs = {
        u"application/x-executable"_s,        u"application/x-pie-executable"_s, u"application/x-sharedlib"_s,
        u"application/x-ms-dos-executable"_s, u"application/x-msdownload"_s,     u"application/x-msi"_s,
        u"application/x-java-archive"_s,      u"application/x-java-jnlp-file"_s,
    };
    for (const QString &program : programs)
        if (type.inherits(program) && !isText)
            return false;
    // Anything marked executable that is not text (a script opens in its text handler).
    if (info.isExecutable() && !isText)
        return false;
    return true;
}
