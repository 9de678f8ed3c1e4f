#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

// Asks the user for one existing file and returns its path, or an empty text when they cancel.
// Views take one so that tests can answer in place of the dialog. The dialog goes with its parent:
// a parent deleted while it is open gives an empty text, and a caller that may be that parent (or
// inside it) checks that it is still there before it goes on.
using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                                          const QString &filter)>;

// The desktop's open dialog: files only, one file.
FileChooser openFileDialog();
// The desktop's save dialog, which may create folders; `folder` is the name it starts with, and a
// name that exists is taken without asking.
FileChooser saveFileDialog();
// The desktop's folder dialog, which may create folders; the filter is not used.
FileChooser folderDialog();
// The folder dialog, run at once.
QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder);
