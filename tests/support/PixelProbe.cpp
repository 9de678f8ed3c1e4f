/*
 * Renders widgets to images and judges their pixels. pixelAt() and blended() supply actual and
 * expected colours for near() to compare; inkColumns() and inkRows() scan a rectangle in the two
 * directions and share standsOut() as their test. The results of the scans are indexed from the
 * rectangle's own left or top edge, not the image's.
 */
#include "support/PixelProbe.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtCore/QRect>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace PixelProbe {

QColor pixelAt(QWidget &widget, QPoint point)
{
    // Delivers pending layout requests first, so that the grab shows their result.
    QCoreApplication::sendPostedEvents();
    const QImage image = widget.grab().toImage();
    return image.pixelColor(point);
}

QColor blended(const QColor &over, const QColor &under)
{
    // White at alpha 0.25 over black gives 1 * 0.25 + 0 * 0.75 = 0.25 in each colour channel, and
    // the result is opaque.
    const double a = over.alphaF();
    auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(float(mix(over.redF(), under.redF())), float(mix(over.greenF(), under.greenF())),
                            float(mix(over.blueF(), under.blueF())), 1.0f);
}

testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance)
{
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance
                       && std::abs(actual.green() - expected.green()) <= tolerance
                       && std::abs(actual.blue() - expected.blue()) <= tolerance
                       && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not within "
                                       << tolerance << " of " << expected.name(QColor::HexArgb).toStdString();
}

namespace {

bool standsOut(const QColor &c, const QColor &background)
{
    // The differences are summed: a grey 20 levels off in each channel gives 60 and still counts
    // as background, 21 levels give 63 and stand out.
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
               + std::abs(c.blue() - background.blue())
           > 60;
}

} // namespace

std::vector<bool> inkColumns(const QImage &image, const QRect &rect)
{
    // The corner has to show plain background; if ink covered it, the plain pixels would be the
    // ones that stand out.
    const QColor background = image.pixelColor(rect.topLeft());
    // A negative width would turn into a huge size_t, so it is clamped and yields an empty result.
    std::vector<bool> ink(std::size_t(qMax(0, rect.width())), false);
    for (int x = 0; x < rect.width(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (standsOut(image.pixelColor(rect.left() + x, y), background)) {
                ink[std::size_t(x)] = true;
                break;
            }
        }
    }
    return ink;
}

std::vector<bool> inkRows(const QImage &image, const QRect &rect)
{
    const QColor background = image.pixelColor(rect.topLeft());
    std::vector<bool> ink(std::size_t(qMax(0, rect.height())), false);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (standsOut(image.pixelColor(x, rect.top() + y), background)) {
                ink[std::size_t(y)] = true;
                break;
            }
        }
    }
    return ink;
}

} // namespace PixelProbe
