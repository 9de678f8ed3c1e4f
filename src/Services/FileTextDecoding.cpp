#include "Services/FileTextDecoding.h"

#include "Services/FileInspector.h"

#include <QtCore/QStringDecoder>

QString decodeFileText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> encoding = FileInspector::detectEncoding(bytes, false);
    if (!encoding || *encoding == QStringConverter::Latin1)
        return QString::fromLatin1(bytes);
    // Without ConvertInitialBom the decoder drops a leading byte-order mark and, for UTF-16,
    // takes the byte order from it.
    QStringDecoder decoder(*encoding);
    return decoder.decode(bytes);
}
