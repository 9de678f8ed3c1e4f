#include "Services/ReadmeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

std::optional<QString> readReadme(const QString &folder)
{
    static const QStringList names{u"README.md"_s,       u"readme.md"_s,  u"Readme.md"_s,
                                   u"README.markdown"_s, u"README.txt"_s, u"README"_s};
    const QDir dir(folder);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            continue;
        // Stateless, so that a sequence cut at the end of the file counts as an error too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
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
