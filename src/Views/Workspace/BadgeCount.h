#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

struct ThemeTokens;

// The count at a toolbar button's top-right corner: digits on an accent disc. Hidden for 0 or less.
class BadgeCount : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumSide = 14;
    static constexpr int widePadding = 3;
    static constexpr qreal pointSize = 8;

    explicit BadgeCount(QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    // Plain decimal digits: no grouping, no cap.
    QString text() const;
    // Horizontal padding on each side of the digits.
    int horizontalPadding() const;

    // White or near-black, whichever reads better on the theme's accent.
    static QColor digitColor(const ThemeTokens &tokens);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};
