/*
 * Declares a tab that is a button holding a second button. The owner makes it for a tab state,
 * sets the two callbacks and calls setActive() as the active tab changes; a click does not make
 * the tab active by itself.
 */
#pragma once

#include "ViewModels/WorkspaceTabState.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

class TabCloseButton;

// One tab of the tab bar: the repository's folder name and, once known, its current branch. A
// click selects it; its close button closes it without selecting it.
class WorkspaceTabItem : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int leadingInset = 12;
    static constexpr int trailingInset = 20;
    // Counted on both sides of the close button in the minimum width.
    static constexpr int closeButtonGap = 6;

    // The tab must not be null, as the constructor connects to its signal. reduceMotion is only
    // handed on to the close button.
    WorkspaceTabItem(WorkspaceTabState *tab, int tabHeight, std::function<bool()> reduceMotion,
                     QWidget *parent = nullptr);

    WorkspaceTabState *tab() const { return m_tab; }
    QString repositoryName() const;
    std::optional<QString> branchName() const;

    bool isActive() const { return m_active; }
    // Setting the same state again does nothing.
    void setActive(bool active);
    bool isHovering() const { return m_hovering; }
    TabCloseButton *closeButton() const { return m_closeButton; }

    void setOnSelect(std::function<void()> onSelect) { m_onSelect = std::move(onSelect); }
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateCloseButton();
    QFont nameFont() const;
    QFont branchFont() const;

    // Weak, so tab() returns null once the state is destroyed.
    QPointer<WorkspaceTabState> m_tab;
    int m_tabHeight;
    bool m_active = false;
    bool m_hovering = false;
    // A child widget, deleted with the tab.
    TabCloseButton *m_closeButton;
    // Either callback may stay unset; its click then does nothing.
    std::function<void()> m_onSelect;
    std::function<void()> m_onClose;
};
