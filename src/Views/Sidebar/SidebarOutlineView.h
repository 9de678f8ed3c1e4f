#pragma once

#include "Models/StashEntry.h"
#include "Models/TagEntry.h"
#include "ViewModels/ToastManager.h"
#include "Views/Sidebar/SidebarRowDelegate.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QTreeView>

class QMenu;
class SidebarTreeModel;
class SidebarViewModel;
class TagDetailSheet;


// The sidebar's outline of branches, tags and stashes: one tree view over SidebarTreeModel with
// painted rows. A click selects a branch or tag, a double click checks it out; tags and stashes
// have their menus and hover buttons here. Which groups are open is remembered by row id, so it
// survives every rebuild of the model.
class SidebarOutlineView final : public QTreeView
{
    Q_OBJECT

public:
    SidebarOutlineView(SidebarViewModel &model, ToastManager *toasts, QWidget *parent = nullptr);
    ~SidebarOutlineView() override;

    SidebarTreeModel *treeModel() const { return m_tree; }
    SidebarRowDelegate *rowDelegate() const { return m_delegate; }
    SidebarViewModel &sidebar() const { return m_model; }
    ToastManager *toasts() const { return m_toasts; }

    // The menus of a tag and of a stash row; the caller owns them.
    QMenu *makeTagMenu(const TagEntry &tag, QWidget *parent);
    QMenu *makeStashMenu(const StashEntry &stash, QWidget *parent);
    // The REMOTE label's menu: "Manage Remotes…".
    QMenu *makeRemoteSectionMenu(QWidget *parent);
    // Pushes from the tag's hover button: the button spins until that push returns.
    void pushTagFromButton(const TagEntry &tag);
    // Asks the model for the tag's description and shows it; nothing when there is none.
    void showTagDetail(const TagEntry &tag);
    TagDetailSheet *tagDetailSheet() const;

    // The visual rectangle of the row with that id; empty when it is not shown.
    QRect rowRect(const QString &id) const;

    // The time stash dates are worded against; the current UTC time unless set.
    void setClock(SidebarRowDelegate::Clock clock);
    // Fires when a stash date would next read differently; stopped while hidden or without stashes.
    const QTimer &dateTimer() const { return m_dateTimer; }

Q_SIGNALS:
    // A branch or tag row's context menu was asked for; branch rows' menus are built by the owner.
    void branchMenuRequested(const QModelIndex &index, const QPoint &globalPosition);
    void manageRemotesRequested();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyExpansion(const QModelIndex &parent);
    void rememberExpansion(const QModelIndex &index, bool expanded);
    void showContextMenu(const QPoint &position);
    void updateSpinnerTimer();
    void scheduleDateRefresh();
    QCoro::Task<> runPushFromButton(TagEntry tag);
    QCoro::Task<> runShowTagDetail(TagEntry tag);

    SidebarViewModel &m_model;
    QPointer<ToastManager> m_toasts;
    SidebarTreeModel *m_tree = nullptr;
    SidebarRowDelegate *m_delegate = nullptr;
    // Groups the user opened or closed, by id; the others keep their default.
    QHash<QString, bool> m_expansion;
    bool m_applyingExpansion = false;
    QTimer m_spinnerTimer;
    QTimer m_dateTimer;
    int m_spinnerStep = 0;
    QPointer<TagDetailSheet> m_detailSheet;
};
