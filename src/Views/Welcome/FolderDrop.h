#pragma once

#include <QtCore/QString>

#include <optional>

class QDropEvent;
class QMimeData;

// A welcome window opens a folder dropped anywhere on it, as its Open… action opens the folder
// chosen in the panel.
namespace FolderDrop {

// The first local folder among the dropped items; none when no item is one (files only, web
// addresses, text).
std::optional<QString> folderOf(const QMimeData *data);

// Takes the drag when it carries a folder, refuses it otherwise; for drag enter and move events.
void acceptFolder(QDropEvent *event);

// The folder of a drop, accepting the drop when there is one.
std::optional<QString> takeFolder(QDropEvent *event);

} // namespace FolderDrop
