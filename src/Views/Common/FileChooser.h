#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

// Asks the user for one existing file and returns its path, or an empty text when they cancel.
// Views take one so that tests can answer in place of the dialog.
using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                                          const QString &filter)>;

// The desktop's open dialog: files only, one file.
FileChooser openFileDialog();
// The desktop's save dialog, which may create folders; `folder` is the name it starts with, and a
// name that exists is taken without asking.
FileChooser saveFileDialog();
// The desktop's folder dialog, which may create folders; the filter is not used.
FileChooser folderDialog();
