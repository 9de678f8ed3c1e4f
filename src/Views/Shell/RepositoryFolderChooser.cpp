#include "Views/Shell/RepositoryFolderChooser.h"

#include <QtWidgets/QFileDialog>

using namespace Qt::StringLiterals;

std::optional<QString> chooseRepositoryFolder(QWidget *parent)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, u"Select a Git repository"_s, QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
