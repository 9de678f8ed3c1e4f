#include "Views/Common/FileChooser.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>

namespace {

// QFileDialog's static functions run a dialog that lives on their stack and is the parent's child:
// a window or tab deleted while it is open (its loop runs every queued call) would free it twice.
// This one lives on the heap, goes with its parent, and then answers nothing.
QString runDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                  QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, QFileDialog::Options options)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, folder, filter);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    dialog->setOptions(options);
    dialog->setWindowModality(Qt::WindowModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    return accepted && !files.isEmpty() ? files.first() : QString();
}

} // namespace

QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return runDialog(parent, caption, folder, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen,
                     QFileDialog::ShowDirsOnly);
}

FileChooser openFileDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return runDialog(parent, caption, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, {});
    };
}

FileChooser saveFileDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return runDialog(parent, caption, folder, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                         QFileDialog::DontConfirmOverwrite);
    };
}

FileChooser folderDialog()
{
    return [](QWidget *parent, const QString &caption, const QString &folder, const QString &) {
        return chooseFolder(parent, caption, folder);
    };
}
