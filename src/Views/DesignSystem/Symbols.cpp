/*
 * Turns named SVG drawings into pixmaps and icons of one colour. pixmap() does the work: it asks
 * QPixmapCache first and, on a miss, renders the parsed SVG into a transparent image and recolours
 * it. paint() and icon() both get their images from it. Parsed renderers stay in a function-local
 * hash for the life of the process, while finished pixmaps may be evicted from Qt's cache and are
 * then rendered again.
 */
#include "Views/DesignSystem/Symbols.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One parsed renderer per symbol; null for a name that has no file.
QSvgRenderer *rendererFor(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(name);
    if (it == renderers.end()) {
        std::shared_ptr<QSvgRenderer> renderer;
        const QString path = Symbols::resourcePath(name);
        if (QFile::exists(path)) {
            renderer = std::make_shared<QSvgRenderer>(path);
            if (!renderer->isValid())
                renderer.reset();
        }
        // A missing or invalid file is stored as null too, so a later lookup of that name ends at
        // the hash and does not try the file again.
        it = renderers.insert(name, renderer);
    }
    return it.value().get();
}

} // namespace

namespace Symbols {

QString resourcePath(const QString &name) { return u":/symbols/"_s + name + u".svg"_s; }

bool exists(const QString &name) { return rendererFor(name) != nullptr; }

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    // Rounded up so that a fractional ratio cuts nothing off: size 15 at ratio 1.5 is 22.5, which
    // gives 23 pixels. The minimum of 1 keeps the image from being null.
    const int pixels = qMax(1, int(std::ceil(size * devicePixelRatio)));
    // The ratio is in the key beside the pixel count because 16 at 2.0 and 32 at 1.0 both need 32
    // pixels but differ in logical size.
    const QString key = u"tovik-symbol:%1:%2:%3:%4"_s.arg(name).arg(pixels).arg(color.rgba(), 8, 16,
                                                                                   QLatin1Char('0')).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (QSvgRenderer *renderer = rendererFor(name)) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(0, 0, pixels, pixels));
        // Keep the drawing's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter &painter, const QRectF &square, const QString &name, const QColor &color)
{
    const qreal side = qMin(square.width(), square.height());
    const int size = qMax(1, qRound(side));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QPixmap image = pixmap(name, size, color, ratio);
    const QPointF topLeft(square.center().x() - size / 2.0, square.center().y() - size / 2.0);
    // Whole coordinates keep the image from being blurred across pixels. A 15-wide, 20-high area
    // gives size 15 and a top of 10 - 7.5 = 2.5, drawn at 3.
    painter.drawPixmap(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), image);
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    QColor dimmed = color;
    dimmed.setAlphaF(color.alphaF() * 0.45);
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap image = pixmap(name, size, color, ratio);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
            result.addPixmap(image, mode);
        result.addPixmap(pixmap(name, size, dimmed, ratio), QIcon::Disabled);
    }
    return result;
}

} // namespace Symbols
