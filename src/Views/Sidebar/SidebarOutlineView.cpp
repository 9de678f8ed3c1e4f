/*
 * Joins a tree model and a painting delegate into one outline widget and turns mouse input and
 * menu choices into calls on the view model. A release goes through the base class to the
 * delegate, whose button signals come back here to start a push or open a stash menu. Expansion
 * runs both ways: user changes are stored by row id, and reset or inserted rows are opened again
 * from that store, with m_applyingExpansion keeping the two apart. Two timers repaint the
 * viewport, one while something spins, one when a stash date's wording is due to change. The
 * coroutines check that the view still exists after waiting.
 */
#include "Views/Sidebar/SidebarOutlineView.h"

#include "Services/LocalizationManager.h"
#include "Services/RelativeDateFormatter.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"
#include "Views/Sidebar/SidebarRowDelegate.h"
#include "Views/Sidebar/TagDetailSheet.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtGui/QHideEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;
using Kind = SidebarTreeModel::RowKind;

// The tree and delegate are created before the connections that use them, and the first
// applyExpansion runs last because it needs the model set. No edit trigger is set, and a double
// click does not toggle a group, since it stands for a checkout.
SidebarOutlineView::SidebarOutlineView(SidebarViewModel &model, ToastManager *toasts, QWidget *parent)
    : QTreeView(parent), m_model(model), m_toasts(toasts)
{
    setObjectName(u"sidebar-outline"_s);
    m_tree = new SidebarTreeModel(model, this);
    m_delegate = new SidebarRowDelegate(this);
    setModel(m_tree);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setIndentation(12);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Both signals also fire for setExpanded calls made by this class; rememberExpansion drops
    // those by looking at m_applyingExpansion.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { rememberExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { rememberExpansion(index, false); });
    connect(m_tree, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // A group that was empty opens or stays closed as it was left, now that it has rows.
                if (parent.isValid() && !m_applyingExpansion) {
                    // Without the flag, the setExpanded below would be stored as if the user had
                    // made that choice.
                    m_applyingExpansion = true;
                    setExpanded(parent, m_expansion.value(parent.data(SidebarTreeModel::IdRole).toString(),
                                                          parent.data(SidebarTreeModel::DefaultExpandedRole).toBool()));
                    m_applyingExpansion = false;
                }
                // Inserted rows can bring their own children, so their subtrees are restored too.
                // applyExpansion sets and clears the flag itself, which is why it runs after the
                // flag is lowered here.
                for (int row = first; row <= last; ++row)
                    applyExpansion(m_tree->index(row, 0, parent));
            });
    // A reset makes the view forget which rows were open. The invalid index stands for the whole
    // tree.
    connect(m_tree, &QAbstractItemModel::modelReset, this, [this] { applyExpansion({}); });
    connect(this, &QWidget::customContextMenuRequested, this, &SidebarOutlineView::showContextMenu);
    connect(m_delegate, &SidebarRowDelegate::pushTagClicked, this, [this](const QModelIndex &index) {
        if (const std::optional<TagEntry> tag = m_tree->tagAt(index))
            pushTagFromButton(*tag);
    });
    connect(m_delegate, &SidebarRowDelegate::stashMenuClicked, this,
            [this](const QModelIndex &index, const QPoint &globalPosition) {
                if (const std::optional<StashEntry> stash = m_tree->stashAt(index)) {
                    QMenu *menu = makeStashMenu(*stash, this);
                    // popup() returns at once, so the menu has to outlive this handler; it deletes
                    // itself when it closes.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(globalPosition);
                }
            });

    // Integer division gives 83 ms a step. The delegate turns the arc by 30 degrees a step, so a
    // full turn takes 12 steps, about one second.
    m_spinnerTimer.setInterval(1000 / 12);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_delegate->setSpinnerStep(++m_spinnerStep);
        viewport()->update();
    });
    // The two signals have the same signature, so one list can hold both. Either can start or end
    // the spinning.
    for (auto signal : {&SidebarViewModel::selectionChanged, &SidebarViewModel::loadingChanged})
        connect(&model, signal, this, [this] { updateSpinnerTimer(); });

    // The stash rows' relative dates ("5 min. ago") move on while shown, each time one of them
    // would read differently.
    connect(&m_dateTimer, &QTimer::timeout, this, [this] {
        // Dates can be on screen while results are shown or the stash section is open; otherwise
        // the repaint is skipped. The next wait is scheduled in both cases, so that the dates keep
        // moving once the section is opened again.
        const QModelIndex stashes = m_tree->sectionIndex(SidebarTreeModel::Section::stashes);
        if (m_tree->isShowingResults() || (stashes.isValid() && isExpanded(stashes)))
            viewport()->update();
        scheduleDateRefresh();
    });
    connect(&model, &SidebarViewModel::stashesChanged, this, &SidebarOutlineView::scheduleDateRefresh);

    // Rows that the model already held before the connections were made get their open state here.
    applyExpansion({});
    updateSpinnerTimer();
}

SidebarOutlineView::~SidebarOutlineView() = default;

// The delegate must have the new clock before scheduleDateRefresh runs, because the wait is
// measured from m_delegate->now().
void SidebarOutlineView::setClock(SidebarRowDelegate::Clock clock)
{
    m_delegate->setClock(std::move(clock));
    viewport()->update();
    scheduleDateRefresh();
}

void SidebarOutlineView::scheduleDateRefresh()
{
    // Stays empty while the view is hidden, so a stashesChanged arriving then does not set the
    // timer going; showEvent schedules again.
    std::optional<qint64> wait;
    if (isVisible()) {
        wait = RelativeDateFormatter::msecsUntilAnyChange(m_model.stashEntries(), m_delegate->now(),
                                                          [](const StashEntry &stash) { return stash.date; });
    }
    RelativeDateFormatter::scheduleRefresh(m_dateTimer, wait);
}

void SidebarOutlineView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    scheduleDateRefresh();
}

void SidebarOutlineView::hideEvent(QHideEvent *event)
{
    QTreeView::hideEvent(event);
    m_dateTimer.stop();
}

TagDetailSheet *SidebarOutlineView::tagDetailSheet() const
{
    return m_detailSheet;
}

// An invalid index covers the whole tree, a valid one that row and its descendants. The walk uses
// an explicit stack instead of recursion, and the order among siblings does not matter because
// rows are looked up by their own id.
void SidebarOutlineView::applyExpansion(const QModelIndex &index)
{
    // Depth first over the subtree: every group opens or stays closed as it was left. With the
    // rows laid out, each group opened would lay out and measure every shown row again; with a
    // layout pending, opening only marks the group, and the next paint lays out once.
    scheduleDelayedItemsLayout();
    // Held up for the whole walk, so that the expanded and collapsed signals it causes leave
    // m_expansion untouched.
    m_applyingExpansion = true;
    std::vector<QModelIndex> stack;
    if (index.isValid()) {
        stack.push_back(index);
    } else {
        for (int row = 0; row < m_tree->rowCount(); ++row)
            stack.push_back(m_tree->index(row, 0));
    }
    while (!stack.empty()) {
        const QModelIndex current = stack.back();
        stack.pop_back();
        const int children = m_tree->rowCount(current);
        // A group without rows is passed over. Its stored state stays in m_expansion and is
        // applied by the rowsInserted handler when rows arrive.
        if (children == 0)
            continue;
        const QString id = current.data(SidebarTreeModel::IdRole).toString();
        // The stored choice wins over the model's default: a group that is open by default but was
        // closed by the user has false stored and stays closed.
        const bool open = m_expansion.value(id, current.data(SidebarTreeModel::DefaultExpandedRole).toBool());
        setExpanded(current, open);
        // Children are visited even below a closed group, so that opening it later shows its inner
        // groups as they were left.
        for (int row = 0; row < children; ++row)
            stack.push_back(m_tree->index(row, 0, current));
    }
    m_applyingExpansion = false;
}

// Stores the user's choice under the row's id rather than its index, since indexes do not outlast
// a model reset.
void SidebarOutlineView::rememberExpansion(const QModelIndex &index, bool expanded)
{
    if (m_applyingExpansion)
        return;
    m_expansion.insert(index.data(SidebarTreeModel::IdRole).toString(), expanded);
}

QRect SidebarOutlineView::rowRect(const QString &id) const
{
    const QModelIndex index = m_tree->indexOfId(id);
    return index.isValid() ? visualRect(index) : QRect();
}

// Brings the timer in line with the current state, so it can be called after any change. A running
// timer is not started again, as that would restart its interval and delay the next step.
void SidebarOutlineView::updateSpinnerTimer()
{
    const bool spinning = m_model.isNavigatingToCommit() || m_model.isLoadingDetails() || m_delegate->isAnyPushing();
    if (spinning && !m_spinnerTimer.isActive())
        m_spinnerTimer.start();
    else if (!spinning && m_spinnerTimer.isActive())
        m_spinnerTimer.stop();
}

void SidebarOutlineView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    // m_tree is null until the constructor has created it, and a change event may not rely on it
    // before then.
    if (event->type() == QEvent::LanguageChange && m_tree)
        m_tree->retitleSections();
}

void SidebarOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    // The row and the button hit are worked out before the base class handles the release, because
    // that call passes the event to the delegate, which may already emit pushTagClicked or
    // stashMenuClicked. The 2-pixel inset must match the one the delegate paints and tests with.
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onButton = index.isValid()
                          && SidebarRowDelegate::trailingButtonRect(visualRect(index).adjusted(0, 0, -2, 0))
                                 .contains(event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const Kind kind = m_tree->kind(index);
    // Rows of other kinds select nothing. The kind has been checked, so the optional entry is read
    // without a further test.
    if (kind == Kind::branch) {
        m_model.selectBranch(*m_tree->branchAt(index));
    } else if (kind == Kind::tag) {
        // The push button of a local tag is no selection click.
        if (onButton && index.data(SidebarTreeModel::IsLocalOnlyRole).toBool())
            return;
        m_model.selectTag(*m_tree->tagAt(index));
    }
    // A selection may have started a navigation or a load of details.
    updateSpinnerTimer();
}

// The first click of the pair has already selected the row through mouseReleaseEvent; this adds
// the checkout. A local branch goes by name, a remote one as the whole entry.
void SidebarOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    switch (m_tree->kind(index)) {
    case Kind::branch: {
        // No check of its own: the operation says when the branch is already current.
        const BranchEntry branch = *m_tree->branchAt(index);
        if (index.data(SidebarTreeModel::IsLocalRole).toBool())
            m_model.checkoutBranch(branch.name, m_toasts);
        else
            m_model.checkoutRemoteBranch(branch, m_toasts);
        break;
    }
    case Kind::tag:
        m_model.checkoutTag(*m_tree->tagAt(index), m_toasts);
        break;
    default:
        break;
    }
}

void SidebarOutlineView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    // The position is in viewport coordinates, so it is mapped through the viewport and not
    // through the view itself.
    const QPoint global = viewport()->mapToGlobal(position);
    QMenu *menu = nullptr;
    switch (m_tree->kind(index)) {
    case Kind::branch:
        // No menu is built for a branch here; the receiver of the signal does that.
        Q_EMIT branchMenuRequested(index, global);
        return;
    case Kind::tag:
        menu = makeTagMenu(*m_tree->tagAt(index), this);
        break;
    case Kind::stash:
        menu = makeStashMenu(*m_tree->stashAt(index), this);
        break;
    case Kind::section:
        // Of the section labels, the remote one has a menu.
        if (index != m_tree->sectionIndex(SidebarTreeModel::Section::remote))
            return;
        menu = makeRemoteSectionMenu(this);
        break;
    default:
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

// The actions capture the tag by value, so they still work if the model is rebuilt while the menu
// is open. The push label names the remote that applies when the menu is built.
QMenu *SidebarOutlineView::makeTagMenu(const TagEntry &tag, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString base = u"tag-"_s + tag.name;
    menu->setObjectName(base + u".menu"_s);
    QAction *checkout = menu->addAction(localizedFormat(u"Checkout '%@'"_s, {tag.name}));
    checkout->setObjectName(base + u".checkout"_s);
    connect(checkout, &QAction::triggered, this, [this, tag] { m_model.checkoutTag(tag, m_toasts); });
    QAction *detail = menu->addAction(localizedFormat(u"Show Detail '%@'"_s, {tag.name}));
    detail->setObjectName(base + u".detail"_s);
    connect(detail, &QAction::triggered, this, [this, tag] { showTagDetail(tag); });
    menu->addSeparator();
    QAction *push = menu->addAction(
        localizedFormat(u"Push '%@' to '%@'"_s, {tag.name, pushRemoteForCurrentBranch(m_model.localBranches())}));
    push->setObjectName(base + u".push"_s);
    connect(push, &QAction::triggered, this, [this, tag] { m_model.pushTag(tag, m_toasts); });
    menu->addSeparator();
    QAction *remove = menu->addAction(localizedFormat(u"Delete '%@'"_s, {tag.name}));
    remove->setObjectName(base + u".delete"_s);
    // Deletes nothing itself: it hands the tag to the model as the pending deletion. Without a
    // repository it shows an error toast instead, provided the toast manager still exists.
    connect(remove, &QAction::triggered, this, [this, tag] {
        if (!m_model.repo()) {
            if (m_toasts)
                m_toasts->show(u"No repository loaded"_s, ToastType::error, toastDuration(ToastType::error));
            return;
        }
        m_model.setPendingDeleteTag(tag);
    });
    return menu;
}

QMenu *SidebarOutlineView::makeStashMenu(const StashEntry &stash, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The stash's index makes the object names distinct: stash 0 has "stash-row.0.menu" and
    // "stash-row.0.apply".
    const QString base = u"stash-row."_s + QString::number(stash.index);
    menu->setObjectName(base + u".menu"_s);
    QAction *apply = menu->addAction(localized(u"Apply"_s));
    apply->setObjectName(base + u".apply"_s);
    connect(apply, &QAction::triggered, this, [this, stash] { m_model.applyStash(stash, m_toasts); });
    QAction *applyAndDrop = menu->addAction(localized(u"Apply and Drop"_s));
    applyAndDrop->setObjectName(base + u".apply-and-drop"_s);
    connect(applyAndDrop, &QAction::triggered, this, [this, stash] { m_model.applyAndDropStash(stash, m_toasts); });
    menu->addSeparator();
    QAction *drop = menu->addAction(localized(u"Drop"_s));
    drop->setObjectName(base + u".drop"_s);
    connect(drop, &QAction::triggered, this, [this, stash] { m_model.requestDropStash(stash, m_toasts); });
    return menu;
}

QMenu *SidebarOutlineView::makeRemoteSectionMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"section-remote.menu"_s);
    QAction *manage = menu->addAction(localized(u"Manage Remotes…"_s));
    manage->setObjectName(u"section-remote.manage-remotes"_s);
    connect(manage, &QAction::triggered, this, &SidebarOutlineView::manageRemotesRequested);
    return menu;
}

// Takes the tag by value, so the coroutine keeps its own copy; a reference could dangle once it is
// suspended.
QCoro::Task<> SidebarOutlineView::runPushFromButton(TagEntry tag)
{
    const QPointer<SidebarOutlineView> self(this);
    QCoro::Task<> push = m_model.pushTag(tag, m_toasts);
    co_await std::move(push);
    // The view may be destroyed during the push, and then no member may be touched.
    if (!self)
        co_return;
    // The mark is cleared before updateSpinnerTimer, which asks the delegate whether a push is
    // still running.
    m_delegate->setPushing(tag.name, false);
    updateSpinnerTimer();
    viewport()->update();
}

QCoro::Task<> SidebarOutlineView::runShowTagDetail(TagEntry tag)
{
    const QPointer<SidebarOutlineView> self(this);
    QCoro::Task<std::optional<QString>> read = m_model.tagDetail(tag, m_toasts);
    const std::optional<QString> text = co_await std::move(read);
    // Nothing to show: the model has said why.
    if (!self || !text)
        co_return;
    // One sheet at a time: an earlier one is closed, and deletes itself, before the new one takes
    // its place in m_detailSheet.
    if (m_detailSheet)
        m_detailSheet->close();
    m_detailSheet = new TagDetailSheet(tag.name, *text, this);
    m_detailSheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet without blocking, so the coroutine ends here while the sheet stays
    // up.
    m_detailSheet->open();
}

// The tag is marked before the push starts. A push that ends without suspending clears the mark at
// once; marking afterwards would leave the button spinning. The returned task is dropped, and the
// coroutine carries on without it.
void SidebarOutlineView::pushTagFromButton(const TagEntry &tag)
{
    m_delegate->setPushing(tag.name, true);
    viewport()->update();
    updateSpinnerTimer();
    runPushFromButton(tag);
}

void SidebarOutlineView::showTagDetail(const TagEntry &tag)
{
    runShowTagDetail(tag);
}
