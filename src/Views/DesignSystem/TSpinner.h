#pragma once

#include <QtCore/QBasicTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// A small indeterminate progress indicator: an open arc that turns while the spinner is visible.
class TSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit TSpinner(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;

    static constexpr int diameter = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_color = Qt::gray;
    QBasicTimer m_timer;
    int m_step = 0;
};
