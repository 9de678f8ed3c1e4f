#pragma once

#include "ViewModels/ToastItem.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;

// One toast: the kind's icon and the text on a translucent rounded card with a soft shadow. The
// widget is larger than the card by the shadow's margins; the overlay places it by the card.
class ToastBadge : public QWidget
{
    Q_OBJECT

public:
    ToastBadge(const ToastItem &toast, QWidget *parent = nullptr);

    const ToastItem &toast() const { return m_toast; }
    // A raised repeat count; the caller lays the badge out again.
    void setToast(const ToastItem &toast);

    QString text() const { return m_toast.displayText(); }
    QString symbolName() const;
    QColor iconColor() const { return m_iconColor; }
    QFont textFont() const { return m_font; }
    // The lines drawn: at most two, the second ending in "…" when the text needs more.
    QStringList lines() const { return m_lines; }

    // Reads the current theme's toast colour and caption font again.
    void refreshTheme();
    // Sizes the widget for a card at most maxCardWidth wide and returns the widget's size.
    QSize layoutFor(int maxCardWidth);
    // Where the card lies inside the widget.
    QRect cardRect() const;
    static QMargins shadowMargins();

    // Places the badge without animation.
    void jumpTo(QPoint pos, qreal opacity);
    // Moves to pos and fades to opacity over 0.25 s, easing in and out. A badge that is leaving
    // deletes itself at the end.
    void animateTo(QPoint pos, qreal opacity, bool deleteWhenDone = false);
    bool isLeaving() const { return m_leaving; }

    static constexpr int iconSize = 14;
    static constexpr int spacing = 8;
    static constexpr QMargins padding{16, 10, 16, 10};
    static constexpr qreal cornerRadius = 8;
    static constexpr int animationMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &shadow();

    ToastItem m_toast;
    QColor m_iconColor;
    QFont m_font;
    int m_maxCardWidth = 0;
    QStringList m_lines;
    QSize m_cardSize;
    QImage m_shadow;
    QGraphicsOpacityEffect *m_opacity;
    QParallelAnimationGroup *m_animation = nullptr;
    bool m_leaving = false;
};
