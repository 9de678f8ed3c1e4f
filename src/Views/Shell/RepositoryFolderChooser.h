#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

// The open panel: asks for one folder; none when the user cancels. The folder is not examined
// here: a folder that is no repository fails when it is opened.
std::optional<QString> chooseRepositoryFolder(QWidget *parent);

// The same, bound to a window that may close before the panel is asked for.
std::function<std::optional<QString>()> repositoryFolderChooser(QWidget *parent);
