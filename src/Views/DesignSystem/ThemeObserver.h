#pragma once

#include <QtCore/QObject>

#include <functional>

class QWidget;
class ThemeEngine;

// Tells a widget when the tokens it paints with may have changed: the engine's palette was
// previewed, committed or reverted, or the widget's own palette turned light or dark. A widget
// that only paints passes update(); one with child labels recolours them.
class ThemeObserver : public QObject
{
    Q_OBJECT

public:
    // Owned by the widget; the engine may be null (the widget then only follows its palette).
    ThemeObserver(QWidget *widget, ThemeEngine *engine, std::function<void()> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify();

    std::function<void()> m_onChange;
    bool m_notifying = false;
};
