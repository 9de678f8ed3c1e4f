#include "ViewModels/ConflictText.h"

#include "Services/LocalizationManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace ConflictText {

bool isBinary(QByteArrayView bytes)
{
    return bytes.contains('\0');
}

bool isBinary(QStringView text)
{
    return text.contains(QChar(0));
}

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // Strict, and keeping a byte-order mark: the default decoder drops a bad byte's tail without
    // an error and strips the mark, so a save would lose either.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool isEditableText(QByteArrayView bytes)
{
    return !isBinary(bytes) && strictUtf8(bytes).has_value();
}

QString workingTreePath(const QString &repoPath, const QString &path)
{
    // A plain join, as the service writes it.
    QString filePath = repoPath;
    if (!filePath.endsWith(u'/'))
        filePath += u'/';
    return filePath + path;
}

bool isNotAFile(const QString &repoPath, const ConflictEntry &conflict)
{
    static const QStringList linkOrSubmodule{u"120000"_s, u"160000"_s};
    const auto hasMode = [](const std::optional<QString> &mode) { return mode && linkOrSubmodule.contains(*mode); };
    if (hasMode(conflict.baseMode) || hasMode(conflict.oursMode) || hasMode(conflict.theirsMode))
        return true;
    const QFileInfo info(workingTreePath(repoPath, conflict.path));
    // isSymLink first: exists() and isDir() look through a link.
    return info.isSymLink() || !info.exists() || info.isDir();
}

WorkingTreeRead readWorkingTree(const QString &repoPath, const QString &path)
{
    QFile file(workingTreePath(repoPath, path));
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, WorkingTreeRead::Failure::unreadable};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, WorkingTreeRead::Failure::unreadable};
    if (isBinary(bytes))
        return {std::nullopt, WorkingTreeRead::Failure::binary};
    std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return {std::nullopt, WorkingTreeRead::Failure::notUtf8};
    return {std::move(text), std::nullopt};
}

QString notTextMessage()
{
    return localized(u"This conflict cannot be resolved as text. Use Accept Ours or Accept Theirs in the changes list."_s);
}

} // namespace ConflictText
