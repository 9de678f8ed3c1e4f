/*
 * Shows one image scaled to the widget's width and centred vertically, with the scaled copy kept
 * between paints until the image or the target size in device pixels changes.
 */
#include "Views/Diff/FittedImage.h"

#include <QtGui/QPainter>

FittedImage::FittedImage(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittedImage::setImage(const QImage &image)
{
    m_pixmap = QPixmap::fromImage(image);
    // Logical pixels, the fraction dropped.
    const QSizeF size = image.deviceIndependentSize();
    m_size = QSize(int(size.width()), int(size.height()));
    // The paint code compares sizes only, so a new image that scales to the same size would
    // otherwise keep showing the old copy.
    m_scaled = QPixmap();
    updateGeometry();
    update();
}

QSize FittedImage::imageSize() const { return m_size; }

int FittedImage::heightForWidth(int width) const
{
    if (m_size.isEmpty())
        return 0;
    // An 800 by 600 image at width 400 gives 400 * 600 / 800 = 300. The product is taken in 64
    // bits so it cannot overflow an int, and a very flat image still gets one pixel.
    return qMax(1, int(qint64(width) * m_size.height() / m_size.width()));
}

QSize FittedImage::sizeHint() const { return m_size; }

void FittedImage::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull() || width() <= 0)
        return;
    const QSize target(width(), heightForWidth(width()));
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target) * ratio).toSize();
    if (m_scaled.size() != pixels) {
        m_scaled = m_pixmap.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, (height() - target.height()) / 2), m_scaled);
}
