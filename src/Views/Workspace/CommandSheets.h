#pragma once

#include "Models/RepoEntry.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"

#include <functional>
#include <memory>
#include <optional>

class AppViewModel;
class GitServiceProtocol;
class QDialog;
class QMessageBox;
class QWidget;

// The windows through which the repository commands ask the user, shared by all their hosts: the
// main window's menus, the Git toolbar, the sidebar's branch rows and the graph's commit rows.
// Each is window-modal over its parent, opened at once, named for its host and deleted once it has
// closed; the host connects to what the window reports and decides what runs.
namespace CommandSheets {

// Names the sheet, makes it window-modal over its parent, deletes it once it has closed and opens it.
void openSheet(QDialog *sheet, const QString &objectName);

// The create-branch sheet showing the start point; an empty one shows as "HEAD".
CreateBranchSheet *openCreateBranch(QWidget *parent, const QString &objectName, const QString &startPoint);

// The start point the menus and the toolbar offer: the active tab's current branch, or none.
QString activeBranchName(const AppViewModel &model);

// The confirmation before a branch is created over discarded changes, counting the files lost.
// onConfirm runs only for the destructive button; onClose after every close.
QMessageBox *openDiscardAlert(QWidget *parent, const QString &objectName, int fileCount,
                              std::function<void()> onConfirm, std::function<void()> onClose = {});

// The create-tag sheet over the repository, on `commit` when given, else on "Current HEAD".
// Without a repository or a service nothing opens and the result is null. The service must
// outlive the window.
CreateTagSheet *openCreateTag(QWidget *parent, const QString &objectName,
                              const std::shared_ptr<GitServiceProtocol> &service,
                              const std::optional<RepoEntry> &repo,
                              const std::optional<CommitEntry> &commit = std::nullopt);

} // namespace CommandSheets
