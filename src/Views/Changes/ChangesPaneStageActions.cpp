#include "Views/Changes/ChangesPaneStage.h"

#include "Services/LocalizationManager.h"
#include "Services/SafeFileOpening.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Changes/StageListModel.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

using namespace Qt::StringLiterals;

// What a row does: its context menu and the actions that stay on the desktop (the clipboard, the
// file manager, the default editor); the rest goes to the state.

namespace {

constexpr double warningSeconds = 4;

} // namespace

void ChangesPaneStage::perform(StageRowAction action, const FileChange &file)
{
    const bool onDesktop = action == StageRowAction::copyPath || action == StageRowAction::revealInFileManager
        || action == StageRowAction::openInDefaultEditor;
    // The shown path is another file's name, or none: nothing of the desktop gets it.
    if (onDesktop && m_viewModel && m_viewModel->refuseUndecodableNames({file}, u"%@"_s))
        return;
    switch (action) {
    case StageRowAction::copyPath:
        copyPath(file);
        return;
    case StageRowAction::revealInFileManager:
        reveal(file);
        return;
    case StageRowAction::openInDefaultEditor:
        openInDefaultEditor(file);
        return;
    default:
        m_state->perform(action, file);
        return;
    }
}

void ChangesPaneStage::showContextMenu(Section &part, const QPoint &position)
{
    const QModelIndex index = part.view->indexAt(position);
    const FileChange *found = part.model->fileAt(index);
    if (!found)
        return;
    const FileChange file = *found;
    const QVariant name = index.data(StageListModel::DisplayNameRole);
    const StageFileRowView row = fileRow(file, part.staged, name.isValid() ? std::optional(name.toString()) : std::nullopt);
    // A heap menu that deletes itself, opened without a nested event loop: a tab switch while it
    // is open deletes this pane and the menu with it.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(u"changes-pane.file-menu"_s);
    for (const StageFileRowView::MenuEntry &entry : row.menuEntries()) {
        if (entry.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        action->setEnabled(entry.enabled);
        const StageRowAction what = *entry.action;
        connect(action, &QAction::triggered, this, [this, what, file] { perform(what, file); });
    }
    Q_EMIT contextMenuAboutToShow(menu);
    menu->popup(part.view->viewport()->mapToGlobal(position));
}

void ChangesPaneStage::copyPath(const FileChange &file)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(file.path);
    // The clipboard reports nothing: it worked when it reads the path back.
    const bool copied = clipboard->text() == file.path;
    if (!copied)
        warn(localized(u"Could not copy to clipboard"_s));
    sendUsageSignal(u"file.copyPath"_s, {{u"result"_s, copied ? u"success"_s : u"error"_s}});
}

void ChangesPaneStage::reveal(const FileChange &file)
{
    if (!m_viewModel)
        return;
    const QFileInfo absolute(QDir(m_viewModel->repo().path).filePath(file.path));
    // The desktop has no common "select this file": the file manager opens its folder.
    if (!m_openUrl(QUrl::fromLocalFile(absolute.absolutePath())))
        warn(localized(u"Could not reveal file in File Manager"_s));
}

void ChangesPaneStage::openInDefaultEditor(const FileChange &file)
{
    if (!m_viewModel)
        return;
    const QString absolute = QDir(m_viewModel->repo().path).filePath(file.path);
    if (!mayOpenWithDefaultApplication(absolute) || !m_openUrl(QUrl::fromLocalFile(absolute)))
        warn(localized(u"Could not open file in default editor"_s));
}

void ChangesPaneStage::warn(const QString &message)
{
    if (m_viewModel && m_viewModel->toastManager())
        m_viewModel->toastManager()->show(message, ToastType::warning, warningSeconds);
}
