#include "support/PixelProbe.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace PixelProbe {

QColor pixelAt(QWidget &widget, QPoint point)
{
    QCoreApplication::sendPostedEvents();
    const QImage image = widget.grab().toImage();
    return image.pixelColor(point);
}

QColor blended(const QColor &over, const QColor &under)
{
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

} // namespace PixelProbe
