#pragma once

#include "Models/FileInspection.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringConverter>

#include <optional>

class Preferences;

// Looks at a path of the working tree and decides how the file viewer may open it. Runs no git
// and never fails; it blocks on the file system, so it runs on a worker thread.
namespace FileInspector {

// The first bytes looked at for a zero byte and for the encoding.
inline constexpr qsizetype probeBytes = 8'000;
// At or above this size the lines are not counted, whatever the settings say.
inline constexpr qint64 lineCountCapBytes = 10'000'000;

struct Limits
{
    qint64 sizeLimitBytes = 10'000'000;
    qint64 lineLimit = 15'000;
};

// Both limits of the settings, read once.
Limits readLimits(const Preferences &preferences);

// Inspects repoPath + "/" + path: a folder with its entries, else a file with its facts.
FileInspection inspect(const QString &repoPath, const QString &path, const Limits &limits);

// The MIME type of the path's lower-cased extension; none without an extension or a known type.
std::optional<QString> mimeTypeForPath(const QString &path);

// UTF-8, else UTF-16 (only with a byte-order mark), else Latin-1. sampleIsPartial: the file goes
// on past the sample, so a character cut at its end does not count against UTF-8.
std::optional<QStringConverter::Encoding> detectEncoding(QByteArrayView sample, bool sampleIsPartial);

FileOpenPolicy policyFor(const FileMetadata &metadata, const Limits &limits);

// A file known only by its path and size (a blob not read): `largeText` over the size limit,
// else `text`.
FileInspection inspectSize(const QString &path, quint64 size, const Limits &limits);

} // namespace FileInspector
