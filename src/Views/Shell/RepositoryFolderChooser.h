#pragma once

#include <QtCore/QString>

#include <optional>

class QWidget;

// The open panel: asks for one folder; none when the user cancels. The folder is not examined
// here: a folder that is no repository fails when it is opened.
std::optional<QString> chooseRepositoryFolder(QWidget *parent);
