#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>

class QPainter;

// A plain button drawn as its title on a capsule of its colour at low opacity, the title in the
// colour: the bulk buttons of the changes lists and the rows' stage button share the look.
class CapsuleButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CapsuleButton(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    // The capsule around a title: 10 px each side, 3 above and below.
    static QSize capsuleSize(const QString &title, const QFont &font);
    static void paintCapsule(QPainter &painter, const QRectF &rect, const QString &title, const QFont &font,
                             const QColor &color, qreal opacity = 1);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QColor m_color;
};
