#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/BranchRowMenu.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/SidebarSearch.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Common/ConfirmationBinding.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TEmptyState.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Rebase/InteractiveRebaseSheet.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "Models/BranchNameValidator.h"
#include "Models/TextTrimming.h"
#include "ViewModels/CommandRoute.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/ToastType.h"
#include "Views/Sidebar/ManageRemotesSheet.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/SidebarRowDelegate.h"
#include "Views/Sidebar/SidebarSearchBar.h"
#include "Views/Sidebar/TagDetailSheet.h"
#include "Views/Workspace/CommandSheets.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array allConfirmations{WorkspaceSidebar::Confirmation::forceDeleteBranch,
                                      WorkspaceSidebar::Confirmation::remoteDeleteBranch,
                                      WorkspaceSidebar::Confirmation::deleteTag,
                                      WorkspaceSidebar::Confirmation::dropStash};

} // namespace

WorkspaceSidebar::WorkspaceSidebar(SidebarViewModel &model, Scheduler &scheduler, ToastManager *toasts,
                                   ThemeEngine *engine, RepoCommandFlows *flows, QWidget *parent)
    : QWidget(parent), m_model(model), m_toasts(toasts), m_engine(engine), m_flows(flows),
      m_search(new SidebarSearch(model, scheduler, toasts, this))
{
    setObjectName(u"WorkspaceSidebar"_s);
    setMinimumWidth(minimumSidebarWidth);
    setMaximumWidth(maximumSidebarWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_stack = new QStackedLayout(this);

    m_loading = new TLoadingState(localized(u"Loading branches…"_s), this);
    m_loading->setObjectName(u"sidebar-loading"_s);
    m_stack->addWidget(m_loading);

    m_errorPage = new QWidget(this);
    m_errorPage->setObjectName(u"sidebar-error"_s);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->setSpacing(12);
    errorColumn->setContentsMargins(16, 16, 16, 16);
    auto *symbol = new TSymbol(u"exclamationmark.triangle"_s, 22, m_errorPage);
    symbol->setFixedSize(26, 26);
    m_errorSymbol = symbol;
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"sidebar-error-text"_s);
    // The git error is the user's data, never markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setFont(textStyleFont(TextStyle::callout));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = new TButton(localized(u"Retry"_s), TButtonKind::secondary, engine, m_errorPage);
    m_retry->setObjectName(u"sidebar-error-retry"_s);
    errorColumn->addStretch(1);
    errorColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    errorColumn->addWidget(m_errorText);
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorPage);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (const std::optional<RepoEntry> &repo = m_model.repo())
            m_model.loadBranches(*repo);
    });

    m_outline = new SidebarOutlineView(model, toasts, engine, this);
    m_stack->addWidget(m_outline);
    // The search lives as long as the view, through every content state.
    installSearchBar();
    connect(m_outline->treeModel(), &QAbstractItemModel::modelReset, this, &WorkspaceSidebar::installSearchBar);
    connect(m_search, &SidebarSearch::debouncedQueryChanged, this, &WorkspaceSidebar::showSearchResults);
    connect(m_search, &SidebarSearch::resultsChanged, this, &WorkspaceSidebar::showSearchResults);
    connect(m_outline, &SidebarOutlineView::manageRemotesRequested, this, &WorkspaceSidebar::showManageRemotes);
    connect(m_outline, &SidebarOutlineView::branchMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &globalPosition) {
                QMenu *menu = makeBranchMenu(index, this);
                if (!menu)
                    return;
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(globalPosition);
            });
    SidebarRowDelegate *delegate = m_outline->rowDelegate();
    connect(delegate, &QAbstractItemDelegate::commitData, this, [this](QWidget *editor) {
        if (auto *field = qobject_cast<QLineEdit *>(editor))
            commitRename(field->text());
    });
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    cancelRename();
            });

    m_empty = new TEmptyState(localized(u"Empty repository"_s), localized(u"Make your first commit to get started."_s),
                              nullptr, engine, this);
    m_empty->setObjectName(u"sidebar-empty"_s);
    m_stack->addWidget(m_empty);

    for (auto signal : {&SidebarViewModel::loadingChanged, &SidebarViewModel::branchesChanged})
        connect(&model, signal, this, &WorkspaceSidebar::updateContent);
    for (Confirmation kind : allConfirmations)
        m_confirmations[size_t(kind)] = new ConfirmationBinding(confirmationSetup(kind), this);
    connect(&model, &SidebarViewModel::pendingChanged, this, &WorkspaceSidebar::syncConfirmations);
    connect(&model, &SidebarViewModel::interactiveRebaseContextChanged, this, &WorkspaceSidebar::syncRebaseSheet);

    new ThemeObserver(this, engine, [this] { applyTheme(); });
    applyTheme();
    updateContent();
    syncConfirmations();
    syncRebaseSheet();
    ThemePainting::fillBackground(this, m_engine, &ThemeTokens::panel);
}

WorkspaceSidebar::~WorkspaceSidebar() = default;

SidebarSearchBar *WorkspaceSidebar::searchBar() const
{
    return m_searchBar;
}

InteractiveRebaseSheet *WorkspaceSidebar::rebaseSheet() const
{
    return m_rebaseSheet;
}

ManageRemotesSheet *WorkspaceSidebar::remotesSheet() const
{
    return m_remotesSheet;
}

CreateBranchSheet *WorkspaceSidebar::newBranchSheet() const
{
    return m_newBranchSheet && m_newBranchSheet->isVisible() ? m_newBranchSheet.get() : nullptr;
}

CreateTagSheet *WorkspaceSidebar::newTagSheet() const
{
    return m_newTagSheet && m_newTagSheet->isVisible() ? m_newTagSheet.get() : nullptr;
}

QMessageBox *WorkspaceSidebar::discardAlert() const
{
    return m_discardAlert;
}

void WorkspaceSidebar::installSearchBar()
{
    const QModelIndex row = m_outline->treeModel()->sectionIndex(SidebarTreeModel::Section::search);
    if (!row.isValid())
        return;
    m_searchBar = new SidebarSearchBar(*m_search, m_engine);
    m_outline->setIndexWidget(row, m_searchBar);
}

void WorkspaceSidebar::showSearchResults()
{
    m_outline->treeModel()->setSearchResults(m_search->isActive() ? std::optional(m_search->results())
                                                                    : std::nullopt);
}

QSize WorkspaceSidebar::sizeHint() const
{
    return QSize(idealSidebarWidth, QWidget::sizeHint().height());
}

void WorkspaceSidebar::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensFor(m_engine, this);
    static_cast<TSymbol *>(m_errorSymbol)->setColor(tokens.fg2);
    QPalette text = m_errorText->palette();
    text.setColor(QPalette::WindowText, tokens.fg2);
    m_errorText->setPalette(text);
    // The outline shows the sidebar's own surface.
    QPalette outline = m_outline->palette();
    outline.setColor(QPalette::Base, tokens.panel);
    outline.setColor(QPalette::Window, tokens.panel);
    m_outline->setPalette(outline);
    update();
}

void WorkspaceSidebar::updateContent()
{
    const bool hasBranches = !m_model.localBranches().isEmpty();
    ContentState state = ContentState::empty;
    if (m_model.isLoading() && !hasBranches)
        state = ContentState::loading;
    else if (m_model.loadError() && !hasBranches)
        state = ContentState::error;
    else if (hasBranches)
        state = ContentState::list;
    if (state == ContentState::error) {
        m_errorText->setText(*m_model.loadError());
        // A retry can only target the repository of the failed load.
        m_retry->setVisible(m_model.repo().has_value());
    }
    m_state = state;
    switch (state) {
    case ContentState::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case ContentState::error:
        m_stack->setCurrentWidget(m_errorPage);
        break;
    case ContentState::list:
        m_stack->setCurrentWidget(m_outline);
        break;
    case ContentState::empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    }
}

QString WorkspaceSidebar::confirmationTitle(Confirmation kind, const QString &name)
{
    // The format is the key, so a title holding a name still finds its translation.
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return localizedFormat(u"Branch '%@' is not fully merged"_s, {name});
    case Confirmation::remoteDeleteBranch:
        return localizedFormat(u"Delete remote branch '%@'?"_s, {name});
    case Confirmation::deleteTag:
        return localizedFormat(u"Delete tag '%@'?"_s, {name});
    case Confirmation::dropStash:
        return localized(u"Drop stash?"_s);
    }
    return {};
}

QString WorkspaceSidebar::confirmationMessage(Confirmation kind, const std::optional<QString> &name)
{
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return localized(u"This branch has commits that have not been merged. Force deleting will permanently "
                         "discard those commits once the reflog expires. This cannot be undone."_s);
    case Confirmation::remoteDeleteBranch:
        return localized(u"This will delete the branch on the remote. This action cannot be undone locally."_s);
    case Confirmation::deleteTag:
        return localized(u"Tags do not have a reflog; this action cannot be undone locally. The remote tag (if any) "
                         "is not affected."_s);
    case Confirmation::dropStash:
        if (name)
            return localizedFormat(u"'%@' will be permanently discarded. Stash drops cannot be undone."_s, {*name});
        return localized(u"Stash drops cannot be undone."_s);
    }
    return {};
}

ConfirmationSetup WorkspaceSidebar::confirmationSetup(Confirmation kind)
{
    SidebarViewModel &model = m_model;
    const auto toasts = [this] { return m_toasts.data(); };
    switch (kind) {
    case Confirmation::forceDeleteBranch:
        return {u"sidebar.force-delete-alert"_s, localized(u"Force Delete"_s),
                [&model, kind] { return confirmationTitle(kind, model.pendingForceDeleteBranch()->name); },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    if (const auto &branch = model.pendingForceDeleteBranch())
                        return branch->fullRefName + u'\n' + branch->name;
                    return std::nullopt;
                },
                [&model] { model.setPendingForceDeleteBranch(std::nullopt); },
                [&model, toasts] { model.confirmForceDeleteBranch(toasts()); }};
    case Confirmation::remoteDeleteBranch:
        // "origin/feature": the tree's "feature" does not say where the delete happens.
        return {u"sidebar.remote-delete-alert"_s, localized(u"Delete on Remote"_s),
                [&model, kind] {
                    return confirmationTitle(kind, BranchRowMenu::remoteShortName(*model.pendingRemoteDeleteBranch()));
                },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    if (const auto &branch = model.pendingRemoteDeleteBranch())
                        return branch->fullRefName;
                    return std::nullopt;
                },
                [&model] { model.setPendingRemoteDeleteBranch(std::nullopt); },
                [&model, toasts] { model.confirmDeleteRemoteBranch(toasts()); }};
    case Confirmation::deleteTag:
        return {u"sidebar.delete-tag-alert"_s, localized(u"Delete Tag"_s),
                [&model, kind] { return confirmationTitle(kind, model.pendingDeleteTag()->name); },
                [kind] { return confirmationMessage(kind, std::nullopt); },
                [&model]() -> std::optional<QString> {
                    if (const auto &tag = model.pendingDeleteTag())
                        return tag->id();
                    return std::nullopt;
                },
                [&model] { model.setPendingDeleteTag(std::nullopt); },
                [&model, toasts] { model.confirmDeleteTag(toasts()); }};
    case Confirmation::dropStash:
        break;
    }
    return {u"sidebar.drop-stash-alert"_s, localized(u"Drop"_s),
            [kind] { return confirmationTitle(kind, QString()); },
            [&model, kind] { return confirmationMessage(kind, model.pendingDropStash()->message); },
            [&model]() -> std::optional<QString> {
                if (const auto &stash = model.pendingDropStash())
                    return stash->hash + u'\n' + stash->message;
                return std::nullopt;
            },
            [&model] { model.setPendingDropStash(std::nullopt); },
            [&model, toasts] { model.confirmDropStash(toasts()); }};
}

QMessageBox *WorkspaceSidebar::confirmation(Confirmation kind) const
{
    return m_confirmations[size_t(kind)]->dialog();
}

void WorkspaceSidebar::syncConfirmations()
{
    for (ConfirmationBinding *binding : m_confirmations)
        binding->sync();
}

void WorkspaceSidebar::syncRebaseSheet()
{
    const std::optional<InteractiveRebaseContext> &context = m_model.interactiveRebaseContext();
    if (m_rebaseSheet && context && m_rebaseSheetId == context->id)
        return;
    if (const QPointer<InteractiveRebaseSheet> old = std::exchange(m_rebaseSheet, nullptr)) {
        old->dismiss();
        old->deleteLater();
    }
    m_rebaseSheetId.reset();
    if (!context)
        return;
    const QPointer<WorkspaceSidebar> self(this);
    m_rebaseSheet = new InteractiveRebaseSheet(
        context->ontoBranch, context->entries,
        [self](const RebasePlan &plan) {
            if (!self)
                return;
            // The sheet closes before the rebase starts.
            self->m_model.setInteractiveRebaseContext(std::nullopt);
            self->m_model.runInteractiveRebase(plan, self->m_toasts);
        },
        [self] {
            if (self)
                self->m_model.setInteractiveRebaseContext(std::nullopt);
        },
        this);
    m_rebaseSheet->setObjectName(u"sidebar.rebase-sheet"_s);
    m_rebaseSheet->setWindowModality(Qt::WindowModal);
    m_rebaseSheetId = context->id;
    m_rebaseSheet->open();
}

void WorkspaceSidebar::showManageRemotes()
{
    const std::optional<RepoEntry> repo = m_model.repo();
    if (!repo || !m_model.service())
        return;
    if (m_remotesSheet) {
        m_remotesSheet->raise();
        return;
    }
    const QPointer<WorkspaceSidebar> self(this);
    auto sheet = std::make_shared<QPointer<ManageRemotesSheet>>();
    auto remotes = std::make_shared<ManageRemotesSheetModel>(m_model.service(), *repo, m_toasts);
    connect(remotes.get(), &ManageRemotesSheetModel::remotesChanged, this, [self, repo] {
        if (self)
            self->m_model.loadBranches(*repo);
    });
    *sheet = new ManageRemotesSheet(
        std::move(remotes), m_engine,
        [sheet] {
            if (*sheet) {
                (*sheet)->hide();
                (*sheet)->deleteLater();
            }
        },
        this);
    m_remotesSheet = *sheet;
    m_remotesSheet->setObjectName(u"sidebar.remotes-sheet"_s);
    m_remotesSheet->setWindowModality(Qt::WindowModal);
    m_remotesSheet->open();
}

QString WorkspaceSidebar::currentBranchName() const
{
    const std::optional<BranchEntry> current = m_model.currentBranch();
    return current ? current->name : QString();
}

QMenu *WorkspaceSidebar::makeBranchMenu(const QModelIndex &index, QWidget *parent)
{
    SidebarTreeModel *tree = m_outline->treeModel();
    const std::optional<BranchEntry> branch = tree->branchAt(index);
    if (!branch)
        return nullptr;
    const bool isLocal = index.data(SidebarTreeModel::IsLocalRole).toBool();
    const QString rowId = index.data(SidebarTreeModel::IdRole).toString();
    auto *menu = new QMenu(parent);
    menu->setObjectName((isLocal ? u"branch-"_s : u"remote-branch-"_s) + branch->name + u".menu"_s);
    for (const BranchRowMenu::Entry &entry : BranchRowMenu::entries(*branch, isLocal, currentBranchName())) {
        if (entry.action == BranchRowMenu::Action::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        action->setObjectName(entry.objectName);
        action->setEnabled(entry.enabled);
        // The entry acts on the record as the row held it, never on the row.
        connect(action, &QAction::triggered, this, [this, kind = int(entry.action), record = *branch, isLocal, rowId] {
            runBranchAction(kind, record, isLocal, rowId);
        });
    }
    return menu;
}

void WorkspaceSidebar::runBranchAction(int action, const BranchEntry &branch, bool isLocal, const QString &rowId)
{
    using Action = BranchRowMenu::Action;
    const QString ref = BranchRowMenu::refArgument(branch, isLocal);
    switch (Action(action)) {
    case Action::separator:
        break;
    case Action::checkout:
        if (isLocal)
            m_model.checkoutBranch(branch.name, m_toasts);
        else
            m_model.checkoutRemoteBranch(branch, m_toasts);
        break;
    case Action::fastForward:
        m_model.fastForward(branch, m_toasts);
        break;
    case Action::push:
        m_model.pushBranch(branch, m_toasts);
        break;
    case Action::pull:
        m_model.pullBranch(branch, m_toasts);
        break;
    case Action::merge:
        m_model.merge(ref, m_toasts);
        break;
    case Action::rebase:
        m_model.rebase(ref, m_toasts);
        break;
    case Action::interactiveRebase:
        startInteractiveRebase(ref);
        break;
    case Action::newBranch:
        showNewBranchSheet();
        break;
    case Action::newTag:
        showNewTagSheet();
        break;
    case Action::rename:
        beginRename(m_outline->treeModel()->indexOfId(rowId));
        break;
    case Action::remove:
        // A local delete asks nothing: an unmerged branch comes back as the force-delete question.
        if (isLocal)
            m_model.deleteBranch(branch, m_toasts);
        else
            m_model.setPendingRemoteDeleteBranch(branch);
        break;
    case Action::copyName:
        copyBranchName(branch.name);
        break;
    }
}

QCoro::Task<> WorkspaceSidebar::startInteractiveRebase(QString onto)
{
    const QPointer<WorkspaceSidebar> self(this);
    const QPointer<ToastManager> toasts = m_toasts;
    SidebarViewModel *model = &m_model;
    QCoro::Task<QList<RebaseTodoEntry>> load = m_model.loadRebaseTodo(onto, m_toasts);
    const QList<RebaseTodoEntry> entries = co_await std::move(load);
    if (!self)
        co_return;
    if (entries.isEmpty()) {
        // Also after a failure the model has already reported.
        if (toasts)
            toasts->show(u"No commits to rebase"_s, ToastType::notice, toastDuration(ToastType::notice));
        co_return;
    }
    model->setInteractiveRebaseContext(InteractiveRebaseContext{QUuid::createUuid(), onto, entries});
}

void WorkspaceSidebar::copyBranchName(const QString &name)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(name);
    if (clipboard->text() != name && m_toasts)
        m_toasts->show(localized(u"Could not copy to clipboard"_s), ToastType::warning,
                       toastDuration(ToastType::warning));
}

void WorkspaceSidebar::beginRename(const QModelIndex &index)
{
    const std::optional<BranchEntry> branch = m_outline->treeModel()->branchAt(index);
    if (!branch)
        return;
    // The full name, also where the row shows only its leaf.
    m_renameBranch = branch;
    m_renameText = branch->name;
    m_isRenaming = true;
    m_outline->rowDelegate()->setRenameText(m_renameText);
    m_outline->scrollTo(index);
    m_outline->edit(index);
    if (QLineEdit *field = m_outline->rowDelegate()->renameEditor()) {
        field->selectAll();
        field->setFocus(Qt::OtherFocusReason);
    }
}

void WorkspaceSidebar::commitRename(const QString &text)
{
    // The focus loss that follows Return or Escape finds the rename over.
    if (!m_isRenaming || !m_renameBranch)
        return;
    m_renameText = text;
    const QString trimmed = trimSpacesAndTabs(text);
    m_isRenaming = false;
    const BranchEntry branch = *m_renameBranch;
    if (trimmed.isEmpty() || trimmed == branch.name)
        return;
    const QList<BranchNameValidator::ValidationError> errors = BranchNameValidator::validate(trimmed);
    if (errors.isEmpty()) {
        m_model.renameBranch(branch, trimmed, m_toasts);
        return;
    }
    QStringList reasons;
    for (const BranchNameValidator::ValidationError &error : errors)
        reasons.append(error.toString());
    if (m_toasts)
        m_toasts->show(u"Invalid branch name: "_s + reasons.join(u", "_s), ToastType::error,
                       toastDuration(ToastType::error));
}

void WorkspaceSidebar::cancelRename()
{
    m_isRenaming = false;
    m_renameText.clear();
}

void WorkspaceSidebar::showNewBranchSheet()
{
    if (newBranchSheet())
        return;
    m_newBranchSheet =
        CommandSheets::openCreateBranch(this, u"sidebar.new-branch-sheet"_s, currentBranchName(), m_engine);
    connect(m_newBranchSheet, &CreateBranchSheet::createRequested, this,
            [this](const QString &name, bool checkout, LocalChangesOption option) {
                if (checkout && m_flows)
                    createBranchWithCheckout(name, option);
                else
                    m_model.createBranch(name, m_toasts);
            });
}

QCoro::Task<> WorkspaceSidebar::createBranchWithCheckout(QString name, LocalChangesOption option)
{
    // The create-branch flow stashes or discards as asked and checks out only a created branch.
    const QPointer<WorkspaceSidebar> self(this);
    QCoro::Task<std::optional<PendingBranchCreation>> request =
        m_flows->requestCreateBranch(CommandRoute::menu, name, true, option);
    const std::optional<PendingBranchCreation> pending = co_await std::move(request);
    if (!self || !pending)
        co_return;
    self->showDiscardAlert(*pending);
}

void WorkspaceSidebar::showDiscardAlert(const PendingBranchCreation &pending)
{
    if (m_discardAlert)
        m_discardAlert->done(QDialog::Rejected);
    const QPointer<RepoCommandFlows> flows = m_flows;
    m_discardAlert =
        CommandSheets::openDiscardAlert(this, u"sidebar.discard-alert"_s, pending.fileCount, [flows, pending] {
            if (flows)
                flows->runCreateBranch(CommandRoute::menu, pending.name, pending.checkout, pending.localChanges);
        });
}

void WorkspaceSidebar::showNewTagSheet()
{
    if (newTagSheet())
        return;
    m_newTagSheet =
        CommandSheets::openCreateTag(this, u"sidebar.new-tag-sheet"_s, m_model.service(), m_model.repo(), m_engine);
    if (!m_newTagSheet)
        return;
    connect(m_newTagSheet, &CreateTagSheet::createRequested, this,
            [this](const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message) {
                m_model.createTag(name, hash, message, m_toasts);
            });
}
