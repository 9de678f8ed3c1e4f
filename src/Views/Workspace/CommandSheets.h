#pragma once

#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"

#include <functional>

class AppViewModel;
class QMessageBox;
class QWidget;
class ThemeEngine;

// The windows through which the repository commands ask the user, shared by their two hosts: the
// Git toolbar and the main window's menus. Each is window-modal over its parent, opened at once
// and deleted once it has closed; the handlers decide what runs.
namespace CommandSheets {

// The create-branch sheet, started from the active tab's current branch, or "HEAD" without one.
CreateBranchSheet *openCreateBranch(QWidget *parent, const AppViewModel &model, ThemeEngine *engine,
                                    CreateBranchSheet::CreateHandler onCreate, std::function<void()> onCancel);

// The confirmation before a branch is created over discarded changes, counting the files lost.
// onConfirm runs only for the destructive button; onClose after every close.
QMessageBox *openDiscardAlert(QWidget *parent, int fileCount, std::function<void()> onConfirm,
                              std::function<void()> onClose);

// The create-tag sheet over the active repository. Without one nothing opens: onCancel runs at
// once and the result is null.
CreateTagSheet *openCreateTag(QWidget *parent, AppViewModel &model, ThemeEngine *engine,
                              CreateTagSheet::CreateHandler onCreate, std::function<void()> onCancel);

} // namespace CommandSheets
