#include "Views/Shell/RepositoryFolderChooser.h"

#include <QtCore/QPointer>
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

std::function<std::optional<QString>()> repositoryFolderChooser(QWidget *parent)
{
    return [window = QPointer<QWidget>(parent)] { return chooseRepositoryFolder(window.data()); };
}
