#include "Services/FileInspector.h"

#include "Services/LargeFileLimits.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FileInspector {

namespace {

struct DirectoryProbe
{
    quint64 size = 0;
    QStringList entries;
};

struct FileProbe
{
    quint64 size = 0;
    std::optional<QStringConverter::Encoding> encoding;
    std::optional<qint64> lineCount;
    bool isBinary = false;
};

quint64 sizeOnDisk(const QFileInfo &info)
{
    return quint64(std::max<qint64>(info.size(), 0));
}

std::optional<DirectoryProbe> probeDirectory(const QString &fullPath)
{
    const QFileInfo info(fullPath);
    if (!info.isDir())
        return std::nullopt;
    // An unreadable folder lists as empty.
    QStringList entries = QDir(fullPath).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // By code unit, so "B.txt" comes before "a.txt".
    std::sort(entries.begin(), entries.end());
    return DirectoryProbe{sizeOnDisk(info), entries};
}

std::optional<qint64> countLines(const QString &fullPath)
{
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 lineFeeds = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        lineFeeds += std::count(buffer.cbegin(), buffer.cbegin() + read, '\n');
    }
    return lineFeeds + 1;
}

FileProbe probeFile(const QString &fullPath)
{
    FileProbe probe;
    probe.size = sizeOnDisk(QFileInfo(fullPath));

    QFile file(fullPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray sample = file.read(probeBytes);
        file.close();
        if (sample.contains('\0')) {
            probe.isBinary = true;
            return probe;
        }
        probe.encoding = detectEncoding(sample, probe.size > quint64(sample.size()));
    }
    // A large file is never read whole.
    if (probe.size >= quint64(lineCountCapBytes))
        return probe;
    probe.lineCount = countLines(fullPath);
    return probe;
}

bool decodesWithoutError(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

// Up to three trailing bytes that begin a valid UTF-8 sequence, cut off by the end of the sample.
QByteArrayView withoutCutUtf8Character(QByteArrayView sample)
{
    for (qsizetype back = 1; back <= 3 && back <= sample.size(); ++back) {
        const auto byte = uchar(sample[sample.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead byte is further back
        const int length = byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
        if (length <= back)
            return sample;
        if (back >= 2) {
            // The second byte's range depends on the lead byte (no overlong forms, no surrogates).
            const auto second = uchar(sample[sample.size() - back + 1]);
            const uchar low = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
            const uchar high = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high)
                return sample;
        }
        return sample.first(sample.size() - back);
    }
    return sample;
}

bool decodesAsUtf16WithByteOrderMark(QByteArrayView sample)
{
    // Without a byte-order mark almost any even-length sample would pass as UTF-16.
    if (sample.size() < 2)
        return false;
    const auto first = uchar(sample[0]);
    const auto second = uchar(sample[1]);
    if (first == 0xFF && second == 0xFE)
        return decodesWithoutError(QStringConverter::Utf16LE, sample.sliced(2));
    if (first == 0xFE && second == 0xFF)
        return decodesWithoutError(QStringConverter::Utf16BE, sample.sliced(2));
    return false;
}

} // namespace

Limits readLimits(const Preferences &preferences)
{
    return Limits{LargeFileLimits::sizeLimitBytes(preferences), LargeFileLimits::lineLimit(preferences)};
}

std::optional<QString> mimeTypeForPath(const QString &path)
{
    QStringView name = path;
    name = name.sliced(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 == name.size())
        return std::nullopt;
    // Asked by extension alone: the file's content plays no part.
    const QList<QMimeType> types =
        QMimeDatabase().mimeTypesForFileName(u"x."_s + name.sliced(dot + 1).toString().toLower());
    if (types.isEmpty())
        return std::nullopt;
    return types.constFirst().name();
}

std::optional<QStringConverter::Encoding> detectEncoding(QByteArrayView sample, bool sampleIsPartial)
{
    if (decodesWithoutError(QStringConverter::Utf8,
                            sampleIsPartial ? withoutCutUtf8Character(sample) : sample))
        return QStringConverter::Utf8;
    if (decodesAsUtf16WithByteOrderMark(sample))
        return QStringConverter::Utf16;
    // Every byte sequence is valid Latin-1.
    return QStringConverter::Latin1;
}

FileOpenPolicy policyFor(const FileMetadata &metadata, const Limits &limits)
{
    if (metadata.isBinary) {
        return metadata.mimeType && metadata.mimeType->startsWith(u"image/")
            ? FileOpenPolicy::image
            : FileOpenPolicy::unsupported;
    }
    const bool overSize = metadata.size > quint64(std::max<qint64>(limits.sizeLimitBytes, 0));
    const bool overLines = metadata.lineCount && *metadata.lineCount > limits.lineLimit;
    return overSize || overLines ? FileOpenPolicy::largeText : FileOpenPolicy::text;
}

FileInspection inspect(const QString &repoPath, const QString &path, const Limits &limits)
{
    const QString fullPath = repoPath + u'/' + path;
    const std::optional<QString> mimeType = mimeTypeForPath(path);

    if (auto directory = probeDirectory(fullPath)) {
        FileMetadata metadata;
        metadata.size = directory->size;
        metadata.directoryEntries = std::move(directory->entries);
        return FileInspection{std::move(metadata), FileOpenPolicy::directory};
    }

    const FileProbe file = probeFile(fullPath);
    FileMetadata metadata{file.size, mimeType, file.encoding, file.lineCount, file.isBinary, std::nullopt};
    const FileOpenPolicy policy = policyFor(metadata, limits);
    return FileInspection{std::move(metadata), policy};
}

} // namespace FileInspector
