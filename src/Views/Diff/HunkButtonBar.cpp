/*
 * Lays out three buttons in a row, passes their clicks on as the bar's own signals and applies one
 * opacity to the whole bar. It knows nothing about hunks: the owner chooses the buttons, places
 * the bar and decides what a click acts on.
 */
#include "Views/Diff/HunkButtonBar.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/Diff/HunkBlockStyle.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TButton *makeButton(const QString &label, const QString &tooltip, QWidget *parent)
{
    auto *button = new TButton(localized(label), TButtonKind::secondary, parent);
    button->setButtonSize(TButtonSize::small);
    button->setToolTip(localized(tooltip));
    // The buttons belong to the hovered hunk; keyboard users stage from the changes list.
    button->setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the button hidden when the bar is shown, until setShownButtons asks
    // for it.
    button->hide();
    return button;
}

} // namespace

HunkButtonBar::HunkButtonBar(QWidget *parent)
    : QWidget(parent),
      m_stage(makeButton(u"Stage"_s, u"Stage this hunk"_s, this)),
      m_unstage(makeButton(u"Unstage"_s, u"Unstage this hunk"_s, this)),
      m_discard(makeButton(u"Discard Changes..."_s, u"Discard changes in this hunk"_s, this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(HunkBlockStyle::buttonSpacing);
    layout->addWidget(m_stage);
    layout->addWidget(m_unstage);
    layout->addWidget(m_discard);
    // The bar follows the layout's size hint, so it shrinks and grows with the set of shown
    // buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    connect(m_stage, &QPushButton::clicked, this, &HunkButtonBar::stageClicked);
    connect(m_unstage, &QPushButton::clicked, this, &HunkButtonBar::unstageClicked);
    connect(m_discard, &QPushButton::clicked, this, &HunkButtonBar::discardClicked);
}

void HunkButtonBar::setShownButtons(bool stage, bool unstage, bool discard)
{
    m_stage->setVisible(stage);
    m_unstage->setVisible(unstage);
    m_discard->setVisible(discard);
    adjustSize();
}

bool HunkButtonBar::hasButtons() const
{
    // isHidden tells whether the button itself was hidden. isVisible would be false for each
    // button while the bar is hidden, even for those that would show with it.
    return !m_stage->isHidden() || !m_unstage->isHidden() || !m_discard->isHidden();
}

void HunkButtonBar::setOpacity(qreal opacity) { m_opacity->setOpacity(opacity); }
