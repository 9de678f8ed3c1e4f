#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <functional>

class QParallelAnimationGroup;
class QPropertyAnimation;

// How the close button of a tab looks in one state of the pointer.
struct TabCloseButtonLook
{
    QColor symbol;
    // White at this opacity behind the symbol.
    qreal fillOpacity = 0;
    qreal scale = 1;

    friend bool operator==(const TabCloseButtonLook &, const TabCloseButtonLook &) = default;
};

TabCloseButtonLook tabCloseButtonLook(bool pressed, bool hovered, const QColor &secondaryLabel);

// The small round button that closes a tab. Only its circle takes the pointer. Changes of its
// look are eased over 0.15 s, or take effect at once when the desktop asks for less motion.
class TabCloseButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor symbolColor READ symbolColor WRITE setSymbolColor)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity WRITE setFillOpacity)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

public:
    static constexpr int diameter = 18;
    static constexpr int animationMilliseconds = 150;

    // reduceMotion is asked at every change of the look.
    explicit TabCloseButton(std::function<bool()> reduceMotion, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    bool isPressed() const { return m_pressed; }
    // The look the button shows now, and the one it is heading for.
    TabCloseButtonLook look() const { return {m_symbolColor, m_fillOpacity, m_scale}; }
    TabCloseButtonLook targetLook() const;
    const QParallelAnimationGroup *animation() const { return m_animation; }

    QColor symbolColor() const { return m_symbolColor; }
    void setSymbolColor(const QColor &color);
    qreal fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(qreal opacity);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovering(bool hovering);
    void setPressed(bool pressed);
    void applyLook();

    std::function<bool()> m_reduceMotion;
    bool m_hovering = false;
    bool m_pressed = false;
    QColor m_symbolColor;
    qreal m_fillOpacity = 0;
    qreal m_scale = 1;
    QParallelAnimationGroup *m_animation;
    QPropertyAnimation *m_symbolAnimation;
    QPropertyAnimation *m_fillAnimation;
    QPropertyAnimation *m_scaleAnimation;
};
