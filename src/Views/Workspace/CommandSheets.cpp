#include "Views/Workspace/CommandSheets.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CreateTagSheetModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Common/DestructiveAlert.h"

#include <QtCore/QSharedPointer>
#include <QtWidgets/QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// The sheets never close themselves: each handler first schedules the sheet's deletion.
template <class Sheet>
std::function<void()> closerOf(const QSharedPointer<QPointer<Sheet>> &sheet)
{
    return [sheet] {
        if (*sheet)
            (*sheet)->deleteLater();
    };
}

} // namespace

namespace CommandSheets {

CreateBranchSheet *openCreateBranch(QWidget *parent, const AppViewModel &model, ThemeEngine *engine,
                                    CreateBranchSheet::CreateHandler onCreate, std::function<void()> onCancel)
{
    const WorkspaceTabState *tab = model.activeTab();
    const QString startPoint = tab && tab->currentBranchName() ? *tab->currentBranchName() : u"HEAD"_s;
    auto sheet = QSharedPointer<QPointer<CreateBranchSheet>>::create();
    const std::function<void()> close = closerOf(sheet);
    *sheet = new CreateBranchSheet(
        startPoint,
        [close, onCreate = std::move(onCreate)](const QString &name, bool checkout, LocalChangesOption option) {
            close();
            if (onCreate)
                onCreate(name, checkout, option);
        },
        [close, onCancel = std::move(onCancel)] {
            close();
            if (onCancel)
                onCancel();
        },
        engine, parent);
    (*sheet)->setWindowModality(Qt::WindowModal);
    (*sheet)->open();
    return *sheet;
}

QMessageBox *openDiscardAlert(QWidget *parent, int fileCount, std::function<void()> onConfirm,
                              std::function<void()> onClose)
{
    return openDestructiveAlert(
        parent, localized(u"Discard Uncommitted Changes?"_s),
        localizedFormat(u"Discard %d uncommitted change(s)? This cannot be undone. Stashing is safer."_s,
                        {qint64(fileCount)}),
        localized(u"Discard and Create Branch"_s), std::move(onConfirm), std::move(onClose));
}

CreateTagSheet *openCreateTag(QWidget *parent, AppViewModel &model, ThemeEngine *engine,
                              CreateTagSheet::CreateHandler onCreate, std::function<void()> onCancel)
{
    if (!model.activeRepository()) {
        if (onCancel)
            onCancel();
        return nullptr;
    }
    auto sheet = QSharedPointer<QPointer<CreateTagSheet>>::create();
    const std::function<void()> close = closerOf(sheet);
    *sheet = new CreateTagSheet(
        std::make_unique<CreateTagSheetModel>(model.service(), *model.activeRepository()),
        [close, onCreate = std::move(onCreate)](const QString &name, const std::optional<QString> &hash,
                                                const std::optional<QString> &message) {
            close();
            if (onCreate)
                onCreate(name, hash, message);
        },
        [close, onCancel = std::move(onCancel)] {
            close();
            if (onCancel)
                onCancel();
        },
        engine, parent);
    (*sheet)->open();
    return *sheet;
}

} // namespace CommandSheets
