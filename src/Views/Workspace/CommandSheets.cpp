/*
 * Opens dialogs over a parent widget without waiting for an answer: each opening function returns
 * once its dialog is shown. The branch and tag sheets share one path, through opened() to
 * openSheet(), while the discard alert is made by openDestructiveAlert and only named here.
 */
#include "Views/Workspace/CommandSheets.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CreateTagSheetModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Common/DestructiveAlert.h"

#include <QtWidgets/QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// Hands back the sheet with its own type, which openSheet() loses by taking a QDialog, so callers
// can create, open and return it in one expression.
template <class Sheet>
Sheet *opened(Sheet *sheet, const QString &objectName)
{
    CommandSheets::openSheet(sheet, objectName);
    return sheet;
}

} // namespace

namespace CommandSheets {

void openSheet(QDialog *sheet, const QString &objectName)
{
    sheet->setObjectName(objectName);
    // The sheet deletes itself on closing, so it must be created with new, and a kept pointer
    // dangles afterwards unless it is guarded.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

CreateBranchSheet *openCreateBranch(QWidget *parent, const QString &objectName, const QString &startPoint)
{
    return opened(new CreateBranchSheet(startPoint.isEmpty() ? u"HEAD"_s : startPoint, parent), objectName);
}

QString activeBranchName(const AppViewModel &model)
{
    const WorkspaceTabState *tab = model.activeTab();
    // An empty name stands for both no active tab and a tab without a current branch.
    return tab && tab->currentBranchName() ? *tab->currentBranchName() : QString();
}

QMessageBox *openDiscardAlert(QWidget *parent, const QString &objectName, int fileCount,
                              std::function<void()> onConfirm, std::function<void()> onClose)
{
    QMessageBox *alert = openDestructiveAlert(
        parent, localized(u"Discard Uncommitted Changes?"_s),
        localizedFormat(u"Discard %d uncommitted change(s)? This cannot be undone. Stashing is safer."_s,
                        {qint64(fileCount)}),
        localized(u"Discard and Create Branch"_s), std::move(onConfirm), std::move(onClose));
    alert->setObjectName(objectName);
    return alert;
}

CreateTagSheet *openCreateTag(QWidget *parent, const QString &objectName,
                              const std::shared_ptr<GitServiceProtocol> &service,
                              const std::optional<RepoEntry> &repo, const std::optional<CommitEntry> &commit)
{
    // Without a repository there is nothing to tag; an empty window would only have to be closed.
    if (!repo || !service)
        return nullptr;
    return opened(new CreateTagSheet(std::make_unique<CreateTagSheetModel>(service, *repo, commit), parent), objectName);
}

} // namespace CommandSheets
