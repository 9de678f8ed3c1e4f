/*
 * Collects the text a widget paints by rendering it to a paint device that has no pixels. The
 * device takes the widget's size and resolution, QPainter sends the drawing to the device's
 * engine, and the engine keeps the string of each text item while it ignores the shapes and
 * images.
 */
#include "support/DrawnTexts.h"

#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <climits>

namespace {

// Keeps the texts and draws nothing else.
class TextRecordingEngine final : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating missing ones through other drawing
    // calls.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Returning false here would make QPainter fail to start, and no text would be recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawRects(const QRect *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
    Type type() const override { return User; }

    QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice
{
public:
    TextRecordingDevice(QSize size, int dpi) : m_size(size), m_dpi(dpi) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // An inch is 25.4 mm, written as 254 / 10 to stay in integers: 960 pixels at 96 dpi give
        // 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        // Qt carries the ratio as an integer multiplied by this scale, so the plain scale means a
        // ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    int m_dpi;
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // engine is changed.
    mutable TextRecordingEngine m_engine;
};

} // namespace

QStringList drawnTexts(QWidget &widget)
{
    // With the widget's own resolution, font sizes given in points come to the same pixels as in
    // the widget.
    TextRecordingDevice device(widget.size(), widget.logicalDpiX());
    widget.render(&device);
    return device.texts();
}
