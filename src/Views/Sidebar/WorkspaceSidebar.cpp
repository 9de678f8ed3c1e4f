/*
 * Shows one of four pages in a stacked layout: spinner, error, outline or empty notice.
 * updateContent picks the page again whenever the model reports a change in loading or branches,
 * while the outline stays alive behind the other pages. Search results flow from m_search through
 * showSearchResults into the outline's tree model. The search bar is a widget set on a row of that
 * tree, so it is made anew after a model reset, while the search behind it stays the same. Editor
 * signals from the row delegate are turned into commitRename and cancelRename.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/SidebarSearch.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TEmptyState.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/SidebarRowDelegate.h"
#include "Views/Sidebar/SidebarSearchBar.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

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
    // Kept as a plain QWidget pointer, but applyTheme casts it back to TSymbol, so it must point
    // to nothing else.
    m_errorSymbol = symbol;
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"sidebar-error-text"_s);
    // The git error is the user's data, never markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setFont(textStyleFont(TextStyle::callout));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = new TButton(localized(u"Retry"_s), TButtonKind::secondary, m_errorPage);
    m_retry->setObjectName(u"sidebar-error-retry"_s);
    // The equal stretches above and below keep the error column centred vertically.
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

    m_outline = new SidebarOutlineView(model, toasts, this);
    m_stack->addWidget(m_outline);
    // The search lives as long as the view, through every content state.
    installSearchBar();
    // An item view drops its index widgets when its model resets, so the bar has to be put back
    // after each reset.
    connect(m_outline->treeModel(), &QAbstractItemModel::modelReset, this, &WorkspaceSidebar::installSearchBar);
    connect(m_search, &SidebarSearch::debouncedQueryChanged, this, &WorkspaceSidebar::showSearchResults);
    connect(m_search, &SidebarSearch::resultsChanged, this, &WorkspaceSidebar::showSearchResults);
    connect(m_outline, &SidebarOutlineView::manageRemotesRequested, this, &WorkspaceSidebar::showManageRemotes);
    connect(m_outline, &SidebarOutlineView::branchMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &globalPosition) {
                QMenu *menu = makeBranchMenu(index, this);
                if (!menu)
                    return;
                // popup returns at once, so the menu cannot be deleted here. It is a child of the
                // sidebar, and without this attribute each one opened would stay until the sidebar
                // is destroyed.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(globalPosition);
            });
    SidebarRowDelegate *delegate = m_outline->rowDelegate();
    // Only a line edit is taken for the rename field. The text is read here because the delegate
    // itself writes nothing to the model.
    connect(delegate, &QAbstractItemDelegate::commitData, this, [this](QWidget *editor) {
        if (auto *field = qobject_cast<QLineEdit *>(editor))
            commitRename(field->text());
    });
    // Qt's delegates close the editor with RevertModelCache on Escape. Other hints, such as the
    // one after Return, come with a commitData that has already handled the text, so they need
    // nothing here.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    cancelRename();
            });

    m_empty = new TEmptyState(localized(u"Empty repository"_s), localized(u"Make your first commit to get started."_s),
                              nullptr, this);
    m_empty->setObjectName(u"sidebar-empty"_s);
    m_stack->addWidget(m_empty);

    // The braced list deduces a single member pointer type, so a signal added here must have the
    // same signature as the others.
    for (auto signal : {&SidebarViewModel::loadingChanged, &SidebarViewModel::branchesChanged})
        connect(&model, signal, this, &WorkspaceSidebar::updateContent);
    installConfirmations();
    connect(&model, &SidebarViewModel::interactiveRebaseContextChanged, this, &WorkspaceSidebar::syncRebaseSheet);

    new ThemeObserver(this, [this] { applyTheme(); });
    // From here on the view is brought in line with the model as it stands, which may already be
    // loaded or hold a pending question or a rebase context. Signals sent before the connections
    // above were not seen.
    applyTheme();
    updateContent();
    syncConfirmations();
    syncRebaseSheet();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

WorkspaceSidebar::~WorkspaceSidebar() = default;

SidebarSearchBar *WorkspaceSidebar::searchBar() const
{
    return m_searchBar;
}

void WorkspaceSidebar::installSearchBar()
{
    // With no search row in the tree there is nothing to attach to, and m_searchBar is left as it
    // was.
    const QModelIndex row = m_outline->treeModel()->sectionIndex(SidebarTreeModel::Section::search);
    if (!row.isValid())
        return;
    // The bar needs no parent, as setIndexWidget hands it to the view. m_searchBar is a QPointer
    // and turns null once the view deletes the bar.
    m_searchBar = new SidebarSearchBar(*m_search);
    m_outline->setIndexWidget(row, m_searchBar);
}

void WorkspaceSidebar::showSearchResults()
{
    // No active search is passed as nullopt, which stays distinct from an active search that found
    // nothing and passes its empty results.
    m_outline->treeModel()->setSearchResults(m_search->isActive() ? std::optional(m_search->results())
                                                                    : std::nullopt);
}

QSize WorkspaceSidebar::sizeHint() const
{
    // The preferred width lies between the limits set in the constructor: 280 within 220 to 420.
    // The height is left to the layout.
    return QSize(idealSidebarWidth, QWidget::sizeHint().height());
}

void WorkspaceSidebar::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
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
    // Local branches outrank both other conditions. With 5 branches listed, a reload or a failed
    // reload keeps the list on screen. With none, loading wins over an error left from before, and
    // with neither the repository counts as empty.
    const bool hasBranches = !m_model.localBranches().isEmpty();
    ContentState state = ContentState::empty;
    if (m_model.isLoading() && !hasBranches)
        state = ContentState::loading;
    else if (m_model.loadError() && !hasBranches)
        state = ContentState::error;
    else if (hasBranches)
        state = ContentState::list;
    // The error state is only chosen when loadError is set, so the dereference below has a value.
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
