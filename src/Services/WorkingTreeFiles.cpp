#include "Services/WorkingTreeFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace WorkingTreeFiles {

std::optional<QByteArray> gitignoreLine(const QString &path)
{
    if (path.contains(u'\n') || path.contains(u'\r'))
        return std::nullopt;
    qsizetype trailingSpaces = 0;
    while (trailingSpaces < path.size() && path[path.size() - 1 - trailingSpaces] == u' ')
        ++trailingSpaces;
    QString line;
    line.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        const bool pattern = c == u'\\' || c == u'*' || c == u'?' || c == u'[';
        const bool leading = i == 0 && (c == u'#' || c == u'!');
        const bool trailingSpace = i >= path.size() - trailingSpaces;
        if (pattern || leading || trailingSpace)
            line.append(u'\\');
        line.append(c);
    }
    return line.toUtf8();
}

std::optional<QString> appendToGitignore(const QString &root, const QString &path)
{
    const std::optional<QByteArray> line = gitignoreLine(path);
    if (!line)
        return u"A file name with a line break cannot be ignored"_s;
    const QString target = QDir(root).filePath(u".gitignore"_s);
    const QFileInfo info(target);
    // git does not follow it either, and writing through it could change a file elsewhere.
    if (info.isSymLink())
        return u".gitignore is a symbolic link"_s;
    QByteArray content;
    if (info.exists()) {
        QFile existing(target);
        if (!existing.open(QIODevice::ReadOnly))
            return existing.errorString();
        content = existing.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(content);
        if (decoder.hasError())
            return u".gitignore is not UTF-8 text"_s;
    }
    if (!content.isEmpty() && !content.endsWith('\n'))
        content.append('\n');
    content.append(*line);
    content.append('\n');
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

namespace {

bool isGitEntry(const std::filesystem::path &path)
{
    return path.filename().native() == ".git";
}

QString holdingText(const QString &relative, const QString &gitEntry)
{
    return u"“%1” holds a Git repository of its own (%2) and is kept: deleting it could lose that "
           u"repository's commits and uncommitted work"_s.arg(relative, gitEntry);
}

// The item's path relative to the root without empty pieces; none for a path that leaves the
// root or names it.
std::optional<QString> relativeItem(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return std::nullopt;
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.contains(u"."_s) || pieces.contains(u".."_s))
        return std::nullopt;
    return pieces.join(u'/');
}

std::filesystem::path itemPath(const QString &root, const QString &relative)
{
    return std::filesystem::path(QFile::encodeName(QDir(root).filePath(relative)).toStdString());
}

// A symbolic link is looked at, never followed: removing it leaves what it points at.
KeptAnswer keptAtOnce(const std::filesystem::path &item, const QString &relative)
{
    if (isGitEntry(item))
        return {holdingText(relative, relative)};
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(item, error);
    if (error || !std::filesystem::is_directory(status))
        return {};
    // The common case, a nested repository or a submodule, is told without reading the folder.
    if (std::filesystem::exists(std::filesystem::symlink_status(item / ".git", error)))
        return {holdingText(relative, relative + u"/.git"_s)};
    return {std::nullopt, false};
}

std::optional<QString> keptAfterWalking(const std::filesystem::path &item, const QString &relative)
{
    const KeptAnswer early = keptAtOnce(item, relative);
    if (early.settled)
        return early.reason;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(item, error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (isGitEntry(entry->path()))
            return holdingText(relative,
                               relative + u'/' + QFile::decodeName(entry->path().lexically_relative(item).c_str()));
    }
    // What a folder hides cannot be known to be safe to remove.
    if (error)
        return u"“%1” could not be read whole, so it is kept: it might hold a Git repository of its own (%2)"_s.arg(
            relative, QString::fromStdString(error.message()));
    return std::nullopt;
}

// The removal of one item once the root's real path is known: a working tree's worth of items
// resolves the root once.
std::optional<QString> removeItemUnder(const QString &root, const QString &canonicalRoot, const QString &path)
{
    const QString refused = u"Refusing to remove %1: it is not inside the working tree"_s.arg(path);
    const std::optional<QString> relative = relativeItem(path);
    if (!relative || canonicalRoot.isEmpty())
        return refused;
    const QFileInfo itemInfo(QDir(root).filePath(*relative));
    const QString parent = QFileInfo(itemInfo.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || (parent != canonicalRoot && !parent.startsWith(canonicalRoot + u'/')))
        return refused;
    if (!itemInfo.exists() && !itemInfo.isSymLink())
        return u"%1 does not exist"_s.arg(path);
    const std::filesystem::path item = itemPath(root, *relative);
    if (std::optional<QString> kept = keptAfterWalking(item, *relative))
        return kept;
    std::error_code error;
    // remove_all removes a symbolic link itself and never descends through it.
    std::filesystem::remove_all(item, error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

} // namespace

std::optional<QString> repositoryKept(const QString &root, const QString &path)
{
    const std::optional<QString> relative = relativeItem(path);
    if (!relative)
        return std::nullopt;
    return keptAfterWalking(itemPath(root, *relative), *relative);
}

KeptAnswer repositoryKeptAtOnce(const QString &root, const QString &path)
{
    const std::optional<QString> relative = relativeItem(path);
    if (!relative)
        return {};
    return keptAtOnce(itemPath(root, *relative), *relative);
}

bool isFolder(const QString &root, const QString &path)
{
    const std::optional<QString> relative = relativeItem(path);
    if (!relative)
        return false;
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(itemPath(root, *relative), error));
}

std::optional<QString> removeItem(const QString &root, const QString &path)
{
    return removeItemUnder(root, QFileInfo(root).canonicalFilePath(), path);
}

QList<RemovalFailure> removeItems(const QString &root, const QStringList &paths)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QList<RemovalFailure> failures;
    for (const QString &path : paths) {
        if (std::optional<QString> reason = removeItemUnder(root, canonicalRoot, path))
            failures.append({path, std::move(*reason)});
    }
    return failures;
}

} // namespace WorkingTreeFiles
