#include "Views/Common/FileChooser.h"

#include <QtWidgets/QFileDialog>

FileChooser openFileDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
}

FileChooser saveFileDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

FileChooser folderDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &) {
        return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
    };
}
