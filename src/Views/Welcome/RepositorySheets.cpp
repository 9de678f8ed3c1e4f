/*
 * Builds a model and a sheet over it, ties their lifetimes together and shows the sheet without
 * blocking the caller. The model receives the home path and a callback that opens a repository
 * through the application model.
 */
#include "Views/Welcome/RepositorySheets.h"

#include "ViewModels/AppViewModel.h"
#include "ViewModels/CloneSheetModel.h"
#include "ViewModels/InitSheetModel.h"
#include "Views/Welcome/CloneRepositorySheet.h"
#include "Views/Welcome/InitRepositorySheet.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace {

// The sheet may be gone when its repository opens; the application model is asked only while it
// still exists.
std::function<void(const QString &)> openerFor(AppViewModel &app)
{
    return [app = QPointer(&app)](const QString &path) {
        if (app)
            app->openRepository(path);
    };
}

} // namespace

CloneRepositorySheet *presentCloneSheet(AppViewModel &app, GitServiceProtocol &service, Preferences &preferences,
                                        Scheduler &scheduler, QWidget *parent)
{
    auto *model = new CloneSheetModel(service, preferences, scheduler, openerFor(app), QDir::homePath());
    auto *sheet = new CloneRepositorySheet(model, saveFileDialog(), parent);
    // The sheet needs its model in the constructor, so the model starts without a parent and is
    // handed over here. From then on it is deleted with the sheet.
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

InitRepositorySheet *presentInitSheet(AppViewModel &app, GitServiceProtocol &service, QWidget *parent)
{
    auto *model = new InitSheetModel(service, openerFor(app), QDir::homePath());
    auto *sheet = new InitRepositorySheet(model, folderDialog(), parent);
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    // The sheet deletes itself on closing, so the returned pointer is valid only until then.
    return sheet;
}
