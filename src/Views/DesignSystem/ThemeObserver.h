#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;
class ThemeEngine;

// Tells a widget when the tokens or fonts it paints with may have changed: the engine's palette
// was previewed, committed or reverted, its theme or fonts changed, its scheme turned light or
// dark, the widget's window got an engine, or the widget's palette changed. A widget that only
// paints passes update(); one with child labels recolours them.
class ThemeObserver : public QObject
{
    Q_OBJECT

public:
    // Owned by the widget. Follows the engine of the widget's window, found again when the widget
    // is shown or moved to another parent.
    ThemeObserver(QWidget *widget, std::function<void()> onChange);

    // Looks up the window's engine again and tells the widget (its window got an engine or a
    // scheme).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Follows the window's engine; true when it is another one than before.
    bool followWindowEngine();
    void follow(ThemeEngine *engine);
    void notify();

    QWidget *m_widget;
    QPointer<ThemeEngine> m_engine;
    QList<QMetaObject::Connection> m_connections;
    std::function<void()> m_onChange;
    bool m_notifying = false;
};
