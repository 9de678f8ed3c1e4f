#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <optional>

// How the file viewer may open a path of the working tree.
enum class FileOpenPolicy { text, largeText, image, unsupported, directory };

QString rawValue(FileOpenPolicy policy);
// Only the exact raw texts count ("Image" is none).
std::optional<FileOpenPolicy> fileOpenPolicyFromRawValue(QStringView text);

inline size_t qHash(FileOpenPolicy policy, size_t seed = 0) noexcept
{
    return qHash(rawValue(policy), seed);
}

// The facts that the inspection found about a path.
struct FileMetadata
{
    quint64 size = 0;
    std::optional<QString> mimeType;
    // Utf8, Utf16 or Latin1; absent for a folder, a binary file or one that cannot be read.
    std::optional<QStringConverter::Encoding> encoding;
    // Line-feed bytes plus one; absent when the lines were not counted.
    std::optional<qint64> lineCount;
    bool isBinary = false;
    // For a folder: its entry names, sorted by code unit.
    std::optional<QStringList> directoryEntries;
    // For a symbolic link: the path it holds, which is all git stores of it. The other facts are
    // those of that text; what it points to is never looked at.
    std::optional<QString> linkTarget;

    friend bool operator==(const FileMetadata &, const FileMetadata &) = default;
};

struct FileInspection
{
    FileMetadata metadata;
    FileOpenPolicy policy = FileOpenPolicy::text;

    friend bool operator==(const FileInspection &, const FileInspection &) = default;
};
