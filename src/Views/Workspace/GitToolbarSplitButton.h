#pragma once

#include "Views/Workspace/GitToolbarButton.h"

#include <QtWidgets/QWidget>

#include <functional>

class BadgeCount;
class QMenu;

// A toolbar button with a chevron beside it: the main part runs the action, the chevron opens a
// menu of variants under it. One hover state for the whole control.
class GitToolbarSplitButton : public QWidget
{
    Q_OBJECT

public:
    using MenuContent = std::function<void(QMenu &)>;

    static constexpr int mainWidth = 40;
    static constexpr int chevronWidth = 14;
    static constexpr int frameHeight = 38;
    static constexpr int chevronSize = 6;

    // The menu is filled afresh each time it opens, so its entries can show the current state.
    GitToolbarSplitButton(const QString &icon, const QString &label, int badge, bool isPrimary,
                          GitToolbarButton::Action action, MenuContent menuContent,
                          QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString label() const { return m_label; }
    int badge() const;
    void setBadge(int badge);
    bool isPrimary() const { return m_isPrimary; }
    void setAction(GitToolbarButton::Action action) { m_action = std::move(action); }
    void setMenuContent(MenuContent content) { m_menuContent = std::move(content); }
    bool isHovered() const { return m_hovered; }
    QRect frameRect() const;
    QRect mainRect() const;
    QRect chevronRect() const;
    QMenu *menu() const { return m_menu; }
    BadgeCount *badgeCount() const { return m_badge; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);
    void openMenu();

    QString m_icon;
    QString m_label;
    bool m_isPrimary;
    GitToolbarButton::Action m_action;
    MenuContent m_menuContent;
    bool m_hovered = false;
    bool m_mainPressed = false;
    BadgeCount *m_badge;
    QMenu *m_menu;
};
