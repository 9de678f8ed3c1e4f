/*
 * Searches the dropped items for one folder and answers the drag or drop event by the result.
 * Hovering and dropping use the same search, so a drag is refused by the same test as its drop.
 */
#include "Views/Welcome/FolderDrop.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

namespace FolderDrop {

std::optional<QString> folderOf(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // Web addresses have no path on disk and are passed over, so a later item can still win: a
        // web link, a file and then the folder /tmp/a give /tmp/a.
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            return info.absoluteFilePath();
    }
    return std::nullopt;
}

void acceptFolder(QDropEvent *event)
{
    if (folderOf(event->mimeData())) {
        // Nothing is moved or copied: the folder is only opened where it lies.
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

std::optional<QString> takeFolder(QDropEvent *event)
{
    std::optional<QString> folder = folderOf(event->mimeData());
    if (!folder) {
        event->ignore();
        return std::nullopt;
    }
    event->acceptProposedAction();
    return folder;
}

} // namespace FolderDrop
