#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class ToastBadge;
class ToastManager;

// The toasts of a window: a transparent layer over the whole content of its parent, kept on top,
// that stacks one badge per toast under the top edge, oldest first. Clicks and wheel events pass
// through it to the widgets below. A badge keeps its widget while others come and go; entering
// and leaving badges slide from and to the top edge while fading.
class ToastOverlay : public QWidget
{
    Q_OBJECT

public:
    // The manager must outlive the overlay. Its badges paint with the theme of its window.
    ToastOverlay(ToastManager *manager, QWidget *parent);

    // The badges of the current toasts, in list order (leaving ones excluded).
    QList<ToastBadge *> badges() const;

    static constexpr int topMargin = 8;
    static constexpr int spacing = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void relayout(bool animated);
    void refreshTheme();

    QPointer<ToastManager> m_manager;
    QList<QUuid> m_order;
    QHash<QUuid, ToastBadge *> m_badges;
};
