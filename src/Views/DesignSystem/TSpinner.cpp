/*
 * Draws a faint full circle with a brighter arc that moves one step at each timer tick. The timer
 * runs only between show and hide events, so a hidden spinner costs no wake-ups; m_step survives
 * hiding, and the arc goes on from where it stopped.
 */
#include "Views/DesignSystem/TSpinner.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

namespace {

// Twelve steps a turn, one turn a second.
constexpr int kSteps = 12;
// Integer division gives 83, so a full turn takes 12 * 83 = 996 milliseconds.
constexpr int kStepMilliseconds = 1000 / kSteps;

} // namespace

TSpinner::TSpinner(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(diameter, diameter);
}

void TSpinner::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QSize TSpinner::sizeHint() const { return {diameter, diameter}; }

void TSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = 2;
    // A stroke lies half on each side of its path, so the circle is inset by 1 for the pen and 0.5
    // more for smoothed edges.
    const QRectF circle = QRectF(rect()).adjusted(pen / 2 + 0.5, pen / 2 + 0.5, -pen / 2 - 0.5, -pen / 2 - 0.5);
    QColor track = m_color;
    track.setAlphaF(m_color.alphaF() * 0.25);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; the arc turns clockwise.
    const int start = (90 - m_step * (360 / kSteps)) * 16;
    // At step 3 the start is (90 - 3 * 30) * 16 = 0, the three o'clock position, and the negative
    // span sweeps 100 degrees clockwise from there.
    painter.drawArc(circle, start, -100 * 16);
}

void TSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(kStepMilliseconds, this);
}

void TSpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void TSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % kSteps;
    update();
}
