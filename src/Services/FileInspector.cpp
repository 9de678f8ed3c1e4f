#include "Services/FileInspector.h"

#include "Services/LargeFileLimits.h"
#include "Support/RegularFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool isRegular = true;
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

// Opens the path for reading only when it is a regular file. Opening a FIFO or a device could
// wait for a writer or act on the device; O_NONBLOCK keeps the open itself from waiting, and the
// type is checked on what was opened, so a swap in between changes nothing.
struct RegularFile
{
    bool opened = false;     // false: missing or unreadable, or not a regular file
    bool isRegular = true;   // false: there, but a FIFO, a socket or a device
    quint64 size = 0;
};

RegularFile openRegular(const QString &fullPath, QFile &file)
{
    RegularFile result;
    struct stat info{};
    if (::stat(QFile::encodeName(fullPath).constData(), &info) == 0) {
        result.isRegular = S_ISREG(info.st_mode);
        result.size = quint64(std::max<off_t>(info.st_size, 0));
    }
    if (!result.isRegular)
        return result;
    const int fd = ::open(QFile::encodeName(fullPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return result;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.isRegular = false;
        ::close(fd);
        return result;
    }
    result.size = quint64(std::max<off_t>(info.st_size, 0));
    result.opened = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!result.opened)
        ::close(fd);
    return result;
}

std::optional<qint64> countLines(QFile &file)
{
    if (!file.seek(0))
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
    QFile file;
    const RegularFile opened = openRegular(fullPath, file);
    probe.size = opened.size;
    probe.isRegular = opened.isRegular;
    if (!opened.opened)
        return probe;

    const QByteArray sample = file.read(probeBytes);
    if (sample.contains('\0')) {
        probe.isBinary = true;
        return probe;
    }
    probe.encoding = detectEncoding(sample, probe.size > quint64(sample.size()));
    // A large file is never read whole.
    if (probe.size >= quint64(lineCountCapBytes))
        return probe;
    probe.lineCount = countLines(file);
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

FileInspection inspectSize(const QString &path, quint64 size, const Limits &limits)
{
    FileMetadata metadata;
    metadata.size = size;
    metadata.mimeType = mimeTypeForPath(path);
    const bool overSize = size > quint64(std::max<qint64>(limits.sizeLimitBytes, 0));
    return FileInspection{std::move(metadata), overSize ? FileOpenPolicy::largeText : FileOpenPolicy::text};
}

FileInspection inspect(const QString &repoPath, const QString &path, const Limits &limits)
{
    const QString fullPath = repoPath + u'/' + path;
    const std::optional<QString> mimeType = mimeTypeForPath(path);

    // A link is shown as git stores it, by the path it holds: following it would show another
    // file's content, a folder, or something outside the repository.
    if (std::optional<QByteArray> target = readSymbolicLink(fullPath)) {
        FileMetadata metadata;
        metadata.size = quint64(target->size());
        metadata.mimeType = mimeType;
        metadata.encoding = detectEncoding(*target, false);
        metadata.lineCount = target->count('\n') + 1;
        metadata.linkTarget = QFile::decodeName(*target);
        return FileInspection{std::move(metadata), FileOpenPolicy::text};
    }

    if (auto directory = probeDirectory(fullPath)) {
        FileMetadata metadata;
        metadata.size = directory->size;
        metadata.directoryEntries = std::move(directory->entries);
        return FileInspection{std::move(metadata), FileOpenPolicy::directory};
    }

    const FileProbe file = probeFile(fullPath);
    FileMetadata metadata{file.size, mimeType, file.encoding, file.lineCount, file.isBinary, std::nullopt, std::nullopt};
    // A FIFO, socket or device has no content to show.
    const FileOpenPolicy policy = file.isRegular ? policyFor(metadata, limits) : FileOpenPolicy::unsupported;
    return FileInspection{std::move(metadata), policy};
}

} // namespace FileInspector
