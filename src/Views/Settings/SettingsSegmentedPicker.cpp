/*
 * Sets checkable buttons edge to edge in an exclusive group, whose ids serve as the picker's
 * values. Clicks are passed on as idClicked, while a toggle from a click or from code leads to
 * recolour.
 */
#include "Views/Settings/SettingsSegmentedPicker.h"

#include "Views/DesignSystem/ThemeObserver.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

SettingsSegmentedPicker::SettingsSegmentedPicker(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto *segments = new QHBoxLayout(this);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    connect(m_group, &QButtonGroup::idClicked, this, &SettingsSegmentedPicker::idClicked);
    connect(m_group, &QButtonGroup::idToggled, this, &SettingsSegmentedPicker::recolour);
    new ThemeObserver(this, [this] { recolour(); });
}

QToolButton *SettingsSegmentedPicker::addSegment(int id, const QString &text, const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setCheckable(true);
    button->setMinimumWidth(64);
    // Ids should not be negative: the group picks its own id for -1, and currentId returns -1 when
    // nothing is checked.
    m_group->addButton(button, id);
    layout()->addWidget(button);
    recolour();
    return button;
}

QToolButton *SettingsSegmentedPicker::segment(int id) const
{
    // The cast holds because addSegment puts only tool buttons in the group; an unknown id gives
    // null.
    return static_cast<QToolButton *>(m_group->button(id));
}

int SettingsSegmentedPicker::currentId() const { return m_group->checkedId(); }

void SettingsSegmentedPicker::setCurrentId(int id)
{
    // setChecked emits toggled but not clicked, so the colours update without idClicked. An
    // unknown id keeps the current choice.
    if (QAbstractButton *button = m_group->button(id); button && !button->isChecked())
        button->setChecked(true);
}

void SettingsSegmentedPicker::recolour()
{
    // Starting from the picker's palette, not the button's, clears the highlight from a segment no
    // longer checked.
    const QPalette base = palette();
    for (QAbstractButton *button : m_group->buttons()) {
        QPalette colours = base;
        if (button->isChecked()) {
            colours.setColor(QPalette::Button, base.color(QPalette::Highlight));
            colours.setColor(QPalette::ButtonText, base.color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
    }
}
