/*
 * Carries out the menu's commands, handing the repository work to m_flows with the menu route.
 * Creating a branch can take several steps: the sheet asks for it, and when the flow answers with
 * a pending creation, that is held in m_menuDiscardConfirmPending until the discard alert confirms
 * or cancels it. The setShow calls keep the state of a sheet or alert in step with what is on
 * screen.
 */
#include "App/TovikApp.h"

#include "App/WindowRegistry.h"
#include "ViewModels/AppViewModel.h"
#include "Views/Changes/StashPromptWindowController.h"
#include "Views/Shell/MainView.h"
#include "Views/Workspace/CommandSheets.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QPointer>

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

void TovikApp::menuOpenRepository()
{
    m_windows->open(openRepositoryWindow);
}

void TovikApp::menuSearchHistory()
{
    WorkspaceTabState *tab = m_appViewModel->activeTab();
    // Without an active tab there is no graph to search, so the command does nothing.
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
    // Placeholder and draft are set before the prompt is shown, so that it starts empty and not
    // with text left from an earlier stash.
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
    CreateBranchSheet *sheet =
        CommandSheets::openCreateBranch(m_mainWindow.get(), u"menu.create-branch-sheet"_s,
                                        CommandSheets::activeBranchName(*m_appViewModel));
    // QDialog sends finished on accept and on reject alike, so the flag is cleared whichever way
    // the user ends the sheet.
    connect(sheet, &QDialog::finished, this, [this] { setShowMenuCreateBranch(false); });
    connect(sheet, &CreateBranchSheet::createRequested, this, &TovikApp::menuRequestCreateBranch);
}

QCoro::Task<> TovikApp::menuRequestCreateBranch(QString name, bool checkout, LocalChangesOption option)
{
    // The application object may be gone by the time the coroutine resumes; the guarded pointer is
    // then null and no member is touched.
    const QPointer<TovikApp> self(this);
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        m_flows->requestCreateBranch(CommandRoute::menu, name, checkout, option);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    if (!self || !pending)
        co_return;
    // Stored before the alert is asked for, because presentMenuDiscardAlert reads its file count
    // from the pending creation.
    self->setMenuDiscardConfirmPending(pending);
    self->setShowMenuDiscardConfirmAlert(true);
}

void TovikApp::presentMenuDiscardAlert()
{
    const int count = m_menuDiscardConfirmPending ? m_menuDiscardConfirmPending->fileCount : 0;
    const QPointer<TovikApp> self(this);
    CommandSheets::openDiscardAlert(
        m_mainWindow.get(), u"menu.discard-alert"_s, count,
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
}

void TovikApp::confirmMenuDiscardAndCreateBranch()
{
    // Copied and then cleared before the flow runs, so one pending creation is run at most once: a
    // second confirmation finds nothing and returns.
    const std::optional<PendingBranchCreation> pending = m_menuDiscardConfirmPending;
    m_menuDiscardConfirmPending.reset();
    if (!pending)
        return;
    m_flows->runCreateBranch(CommandRoute::menu, *pending);
}

void TovikApp::cancelMenuDiscardAndCreateBranch()
{
    m_menuDiscardConfirmPending.reset();
}

void TovikApp::presentMenuCreateTag()
{
    CreateTagSheet *sheet =
        CommandSheets::openCreateTag(m_mainWindow.get(), u"menu.create-tag-sheet"_s, m_appViewModel->service(),
                                     m_appViewModel->activeRepository());
    // Without a sheet no finished signal will ever come, so the flag has to be taken back here.
    if (!sheet) {
        setShowMenuCreateTag(false);
        return;
    }
    connect(sheet, &QDialog::finished, this, [this] { setShowMenuCreateTag(false); });
    connect(sheet, &CreateTagSheet::createRequested, this, &TovikApp::menuCreateTag);
}
