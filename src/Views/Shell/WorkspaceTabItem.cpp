/*
 * Draws one tab as a name line with an optional branch line under it, centred together, and places
 * a child close button near its right end. The drawn text is read from the tab state at each size
 * query and paint, so a new branch needs only a fresh layout and a repaint. The owner sets the
 * active state and enter and leave events set hovering; together they decide the background and
 * whether the close button shows. Clicks on the tab and on its close button go to separate
 * callbacks.
 */
#include "Views/Shell/WorkspaceTabItem.h"

#include "Models/LastPathComponent.h"
#include "Models/ThemeFont.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Shell/TabBarStyle.h"
#include "Views/Shell/TabCloseButton.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int branchSymbolSize = 8;
constexpr int branchSymbolGap = 3;
constexpr int lineGap = 1;
constexpr qreal cornerRadius = 6;

} // namespace

WorkspaceTabItem::WorkspaceTabItem(WorkspaceTabState *tab, int tabHeight, std::function<bool()> reduceMotion,
                                   QWidget *parent)
    : QAbstractButton(parent), m_tab(tab), m_tabHeight(tabHeight),
      m_closeButton(new TabCloseButton(std::move(reduceMotion), this))
{
    setObjectName(u"tab.item"_s);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(repositoryName());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onSelect)
            m_onSelect();
    });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(tab, &WorkspaceTabState::currentBranchNameChanged, this, [this] {
        // The branch line can be the wider one and so change the size hint; the layout has to ask
        // for it again.
        updateGeometry();
        update();
    });
    updateCloseButton();
}

QString WorkspaceTabItem::repositoryName() const
{
    // The item can outlive its tab state while it waits for deletion; the name is then empty and
    // there is no branch.
    return m_tab ? lastPathComponent(m_tab->repo().path) : QString();
}

std::optional<QString> WorkspaceTabItem::branchName() const
{
    return m_tab ? m_tab->currentBranchName() : std::nullopt;
}

void WorkspaceTabItem::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateCloseButton();
    update();
}

void WorkspaceTabItem::updateCloseButton()
{
    // Hidden, not removed: the button keeps its place, and a click there selects the tab.
    m_closeButton->setVisible(m_active || m_hovering);
}

QFont WorkspaceTabItem::nameFont() const
{
    QFont font = this->font();
    font.setPointSizeF(fontSizeFromPoints(12));
    font.setWeight(m_active ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont WorkspaceTabItem::branchFont() const
{
    QFont font = this->font();
    font.setPointSizeF(fontSizeFromPoints(10));
    return font;
}

QSize WorkspaceTabItem::sizeHint() const
{
    int textWidth = QFontMetrics(nameFont()).horizontalAdvance(repositoryName());
    // The wider line counts. A name of 80 pixels and a branch of 90 give max(80, 8 + 3 + 90) =
    // 101, and a hint of 12 + 101 + 6 + 20 = 139.
    if (const auto branch = branchName())
        textWidth = qMax(textWidth, branchSymbolSize + branchSymbolGap + QFontMetrics(branchFont()).horizontalAdvance(*branch));
    return {leadingInset + textWidth + closeButtonGap + trailingInset, m_tabHeight};
}

QSize WorkspaceTabItem::minimumSizeHint() const
{
    // The narrowest tab still has room for an ellipsis beside the close button: with an ellipsis
    // of 10 pixels that is 12 + 10 + 6 + 18 + 6 + 20 = 72.
    const int ellipsis = QFontMetrics(nameFont()).horizontalAdvance(u"…"_s);
    return {leadingInset + ellipsis + closeButtonGap + TabCloseButton::diameter + closeButtonGap + trailingInset,
            m_tabHeight};
}

void WorkspaceTabItem::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // In a tab 200 pixels wide the button starts at 200 - 20 - 6 - 18 = 156 and ends 26 pixels
    // before the right edge.
    const int x = width() - trailingInset - closeButtonGap - TabCloseButton::diameter;
    m_closeButton->move(x, (height() - TabCloseButton::diameter) / 2);
}

void WorkspaceTabItem::enterEvent(QEnterEvent *event)
{
    // Moving on to the close button, a child, sends the tab no leave event, so the button does not
    // vanish under the pointer.
    m_hovering = true;
    updateCloseButton();
    update();
    QAbstractButton::enterEvent(event);
}

void WorkspaceTabItem::leaveEvent(QEvent *event)
{
    m_hovering = false;
    updateCloseButton();
    update();
    QAbstractButton::leaveEvent(event);
}

void WorkspaceTabItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &colors = ThemePainting::tokensOf(this);

    QColor background = Qt::transparent;
    // The active look wins over hovering. An idle tab stays transparent and skips the fill below,
    // so the bar shows through.
    if (m_active) {
        background = TabBarStyle::windowBackground(colors);
    } else if (m_hovering) {
        background = Qt::white;
        background.setAlphaF(0.05);
    }
    if (background.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }

    // A tab narrower than its insets would give a negative width; it becomes 0.
    const int rowWidth = qMax(0, width() - leadingInset - trailingInset);
    const QFont name = nameFont();
    const QFontMetrics nameMetrics(name);
    const std::optional<QString> branch = branchName();
    const QFont branchText = branchFont();
    const QFontMetrics branchMetrics(branchText);
    // With a name line of 15 pixels and a branch line of 13 the block is 15 + 1 + 13 = 29 high and
    // starts at 2 in a tab of 33. Without a branch the name alone starts at 9.
    const int columnHeight = nameMetrics.height() + (branch ? lineGap + branchMetrics.height() : 0);
    int y = (height() - columnHeight) / 2;

    painter.setFont(name);
    painter.setPen(m_active ? TabBarStyle::primaryLabel(colors) : TabBarStyle::secondaryLabel(colors));
    painter.drawText(QRect(leadingInset, y, rowWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(repositoryName(), Qt::ElideRight, rowWidth));
    if (!branch)
        return;

    y += nameMetrics.height() + lineGap;
    // The branch is one strength weaker than the name in either state.
    const QColor branchColor = m_active ? TabBarStyle::secondaryLabel(colors) : TabBarStyle::tertiaryLabel(colors);
    // Centres the symbol on the branch line: a line at 18 that is 13 high puts it at 18 + 2.5 =
    // 20.5.
    const qreal symbolTop = y + (branchMetrics.height() - branchSymbolSize) / 2.0;
    Symbols::paint(painter, QRectF(leadingInset, symbolTop, branchSymbolSize, branchSymbolSize),
                   u"arrow.triangle.branch"_s, branchColor);
    const int textLeft = leadingInset + branchSymbolSize + branchSymbolGap;
    // Symbol and gap take 11 pixels from the row, so the branch is cut earlier than the name: a
    // row of 168 leaves it 157.
    const int textWidth = qMax(0, rowWidth - branchSymbolSize - branchSymbolGap);
    painter.setFont(branchText);
    painter.setPen(branchColor);
    painter.drawText(QRect(textLeft, y, textWidth, branchMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     branchMetrics.elidedText(*branch, Qt::ElideRight, textWidth));
}
