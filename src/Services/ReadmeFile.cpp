#include "Services/ReadmeFile.h"

#include "Support/RegularFile.h"

#include <QtCore/QDir>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

std::optional<QString> readReadme(const QString &folder)
{
    static const QStringList names{u"README.md"_s,       u"readme.md"_s,  u"Readme.md"_s,
                                   u"README.markdown"_s, u"README.txt"_s, u"README"_s};
    const QDir dir(folder);
    for (const QString &name : names) {
        // A cloned repository decides what its README is: a link to a device or a pipe must not
        // block the reader or fill the memory, so only a regular file is read.
        const std::optional<QByteArray> bytes = readRegularFile(dir.filePath(name));
        if (!bytes)
            continue;
        // Stateless, so that a sequence cut at the end of the file counts as an error too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            continue;
        return text;
    }
    return std::nullopt;
}

TruncatedText truncatedToLines(const QString &text, qsizetype maxLines)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() <= maxLines)
        return {text, false};
    return {lines.first(maxLines).join(u'\n'), true};
}
