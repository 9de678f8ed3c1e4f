/*
 * Paints a shortcut as text over a rounded translucent fill, replacing QLabel's own drawing but
 * still using the label's text, font, alignment and margins, while the recording flag changes
 * nothing but the text colour.
 */
#include "Views/Settings/KeybindingChip.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

KeybindingChip::KeybindingChip(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(textStyleFont(TextStyle::body, true));
    // These margins count in the label's size hint and are taken off contentsRect(), so the fill,
    // drawn over the whole rect(), reaches at least 6 pixels past the text at the sides and 2
    // above and below.
    setContentsMargins(6, 2, 6, 2);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeybindingChip::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    update();
}

QColor KeybindingChip::textColor() const
{
    return m_recording ? palette().color(QPalette::Highlight) : foregroundStyle(palette(), ForegroundLevel::secondary);
}

void KeybindingChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePainting::withOpacity(foregroundStyle(palette(), ForegroundLevel::secondary), 0.1));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()), text());
}
