#include "App/TovikApp.h"

#include "ViewModels/AppViewModel.h"
#include "Views/Changes/StashPromptWindowController.h"
#include "Views/Shell/MainView.h"
#include "Views/Workspace/CommandSheets.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

using namespace Qt::StringLiterals;

QCoro::Task<> TovikApp::menuFetch()
{
    return m_flows->fetch(CommandRoute::menu);
}

QCoro::Task<> TovikApp::menuPull()
{
    return m_flows->pull(CommandRoute::menu, PullStrategy::merge);
}

QCoro::Task<> TovikApp::menuPush()
{
    return m_flows->push(CommandRoute::menu, false);
}

void TovikApp::menuSearchHistory()
{
    WorkspaceTabState *tab = m_appViewModel->activeTab();
    if (!tab)
        return;
    RepoGraphPaneViewModel *graph = tab->repoGraphPaneViewModel();
    graph->search()->toggleSearch();
    // A hidden search must not keep filtering the graph.
    if (!graph->search()->isSearchVisible())
        graph->search()->clearSearch();
}

void TovikApp::menuStashChanges()
{
    m_appViewModel->setStashPromptPlaceholder(m_flows->defaultStashName());
    m_appViewModel->setStashPromptDraft(QString());
    m_stashPrompt->showStashPrompt(*m_appViewModel);
}

QCoro::Task<> TovikApp::menuCreateTag(QString name, std::optional<QString> hash, std::optional<QString> message)
{
    return m_flows->createTag(CommandRoute::menu, std::move(name), std::move(hash), std::move(message));
}

void TovikApp::presentMenuCreateBranch()
{
    const QPointer<TovikApp> self(this);
    CreateBranchSheet *sheet = CommandSheets::openCreateBranch(
        m_mainWindow.get(), *m_appViewModel, m_themeEngine.get(),
        [self](const QString &name, bool checkout, LocalChangesOption option) {
            if (!self)
                return;
            self->setShowMenuCreateBranch(false);
            self->menuRequestCreateBranch(name, checkout, option);
        },
        [self] {
            if (self)
                self->setShowMenuCreateBranch(false);
        });
    sheet->setObjectName(u"menu.create-branch-sheet"_s);
}

QCoro::Task<> TovikApp::menuRequestCreateBranch(QString name, bool checkout, LocalChangesOption option)
{
    const QPointer<TovikApp> self(this);
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        m_flows->requestCreateBranch(CommandRoute::menu, name, checkout, option);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    if (!self || !pending)
        co_return;
    self->setMenuDiscardConfirmPending(pending);
    self->setShowMenuDiscardConfirmAlert(true);
}

void TovikApp::presentMenuDiscardAlert()
{
    const int count = m_menuDiscardConfirmPending ? m_menuDiscardConfirmPending->fileCount : 0;
    const QPointer<TovikApp> self(this);
    QMessageBox *alert = CommandSheets::openDiscardAlert(
        m_mainWindow.get(), count,
        [self] {
            if (self)
                self->confirmMenuDiscardAndCreateBranch();
        },
        [self] {
            if (!self)
                return;
            self->cancelMenuDiscardAndCreateBranch();
            self->setShowMenuDiscardConfirmAlert(false);
        });
    alert->setObjectName(u"menu.discard-alert"_s);
}

void TovikApp::confirmMenuDiscardAndCreateBranch()
{
    const std::optional<PendingBranchCreation> pending = m_menuDiscardConfirmPending;
    m_menuDiscardConfirmPending.reset();
    if (!pending)
        return;
    m_flows->runCreateBranch(CommandRoute::menu, pending->name, pending->checkout, pending->localChanges);
}

void TovikApp::cancelMenuDiscardAndCreateBranch()
{
    m_menuDiscardConfirmPending.reset();
}

void TovikApp::presentMenuCreateTag()
{
    const QPointer<TovikApp> self(this);
    CreateTagSheet *sheet = CommandSheets::openCreateTag(
        m_mainWindow.get(), *m_appViewModel, m_themeEngine.get(),
        [self](const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message) {
            if (!self)
                return;
            self->setShowMenuCreateTag(false);
            self->menuCreateTag(name, hash, message);
        },
        [self] {
            if (self)
                self->setShowMenuCreateTag(false);
        });
    if (sheet)
        sheet->setObjectName(u"menu.create-tag-sheet"_s);
}
