/*
 * Asks for a folder through the common folder chooser and turns an empty answer into nullopt.
 */
#include "Views/Shell/RepositoryFolderChooser.h"

#include "Views/Common/FileChooser.h"

using namespace Qt::StringLiterals;

std::optional<QString> chooseRepositoryFolder(QWidget *parent)
{
    const QString folder = chooseFolder(parent, u"Select a Git repository"_s, QString());
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
