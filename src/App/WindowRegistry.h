#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>

class QWidget;

// The program's secondary windows by identifier. Each is made on demand from its factory and
// exists only while open (one that keeps its window, from its first opening on); opening one that
// is open brings it forward instead. None of them keeps the program running once the main window
// has closed.
class WindowRegistry : public QObject
{
    Q_OBJECT

public:
    struct Scene
    {
        QString title;
        // The size a new window opens with; it never gets smaller than its content needs.
        QSize size;
        std::function<QWidget *()> content;
        // The content is a window of its own (a dialog with its own buttons): it is shown as it
        // is, made once and only hidden when closed, so what it started goes on meanwhile.
        bool keepsItsWindow = false;
    };

    explicit WindowRegistry(QObject *parent = nullptr);
    // Closes the windows still open.
    ~WindowRegistry() override;

    void add(const QString &identifier, Scene scene);
    bool contains(const QString &identifier) const { return m_scenes.contains(identifier); }
    // Opens the window, or raises and activates the open one. Null for an unknown identifier.
    QWidget *open(const QString &identifier);
    // The open window (a kept one also while hidden), or null.
    QWidget *window(const QString &identifier) const;

private:
    QHash<QString, Scene> m_scenes;
    QHash<QString, QPointer<QWidget>> m_windows;
};
