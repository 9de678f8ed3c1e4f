#pragma once

#include <QtWidgets/QWidget>

class QToolButton;
class QVBoxLayout;

// A titled group whose content folds away: an arrow button with the title over the content.
// Collapsed at first. The window around it takes its new height when it folds or unfolds.
class DisclosureGroup final : public QWidget
{
    Q_OBJECT

public:
    explicit DisclosureGroup(const QString &title, QWidget *parent = nullptr);

    // The content's layout; widgets added to it fold with the group.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    QToolButton *toggleButton() const { return m_toggle; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void applyTheme();

    QToolButton *m_toggle;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    bool m_expanded = false;
};
