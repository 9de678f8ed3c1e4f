#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// One symbol in a fixed frame, drawn in a colour the owner sets (usually a token), optionally on a
// rounded tile. The frame is the widget's contents rectangle, so contents margins place it.
class TSymbol : public QWidget
{
    Q_OBJECT

public:
    explicit TSymbol(const QString &name, int symbolSize, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    int symbolSize() const { return m_symbolSize; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // A rounded tile behind the symbol; a transparent colour draws none.
    void setTile(const QColor &color, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_symbolSize;
    QColor m_color = Qt::black;
    QColor m_tileColor = Qt::transparent;
    qreal m_tileRadius = 0;
};
