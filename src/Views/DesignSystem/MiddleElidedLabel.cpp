/*
 * Draws one line of text and cuts it in the middle when the width is too small. The full text is
 * kept and shortened anew at each paint, so a resize needs no bookkeeping.
 */
#include "Views/DesignSystem/MiddleElidedLabel.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void MiddleElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Assistive tools get the full text, even while the drawn one is cut.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString MiddleElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, contentsRect().width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

// With an average character width of 7, a long text may shrink to 84 pixels, while one 50 wide
// keeps its 50.
QSize MiddleElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for a few characters on each side of the ellipsis.
    return QSize(qMin(sizeHint().width(), metrics.averageCharWidth() * 12), metrics.height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// Both size hints are measured with the font, so the layout must ask for them again.
void MiddleElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
