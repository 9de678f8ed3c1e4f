/*
 * Stacks an arrow button over a content widget and shows or hides that widget. Clicks and callers
 * both go through setExpanded, which keeps the flag, the arrow and the visibility in step, resizes
 * the window and then signals. Colours are set once at construction and again from the theme
 * observer's callback.
 */
#include "Views/Common/DisclosureGroup.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

using namespace ThemePainting;

DisclosureGroup::DisclosureGroup(const QString &title, QWidget *parent)
    : QWidget(parent), m_toggle(new QToolButton(this)), m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content))
{
    m_toggle->setText(title);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_contentLayout->setContentsMargins(0, 8, 0, 0);
    // Matches the initial m_expanded of false; setExpanded(false) would return early and hide
    // nothing.
    m_content->setVisible(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    column->addWidget(m_content);

    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void DisclosureGroup::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
    // The sheets around a group have no fixed height: let the window follow its content.
    if (QWidget *top = window(); top != this) {
        // Recomputes the layout now, since adjustSize would otherwise work from the size hint of
        // before the fold.
        if (top->layout())
            top->layout()->activate();
        top->adjustSize();
    }
    // Sent last, so receivers see the new state and window size.
    Q_EMIT expandedChanged(expanded);
}

void DisclosureGroup::applyTheme()
{
    QPalette colours = m_toggle->palette();
    colours.setColor(QPalette::ButtonText, tokensOf(this).fg);
    m_toggle->setPalette(colours);
}
