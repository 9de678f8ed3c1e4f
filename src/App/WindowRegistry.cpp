#include "App/WindowRegistry.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

WindowRegistry::~WindowRegistry()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

void WindowRegistry::add(const QString &identifier, Scene scene)
{
    m_scenes.insert(identifier, std::move(scene));
}

QWidget *WindowRegistry::window(const QString &identifier) const
{
    return m_windows.value(identifier).data();
}

QWidget *WindowRegistry::open(const QString &identifier)
{
    if (QWidget *open = window(identifier)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const auto scene = m_scenes.constFind(identifier);
    if (scene == m_scenes.cend())
        return nullptr;

    QWidget *window = scene->keepsItsWindow && scene->content ? scene->content() : nullptr;
    if (window) {
        window->setWindowTitle(scene->title);
        if (scene->size.isValid())
            window->resize(scene->size.expandedTo(window->minimumSizeHint()));
    } else {
        window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(identifier);
        window->setWindowTitle(scene->title);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (scene->content && !scene->keepsItsWindow) {
            if (QWidget *content = scene->content()) {
                content->setParent(window);
                layout->addWidget(content);
            }
        }
        // The layout keeps the window at least as large as its content needs.
        window->resize(scene->size.expandedTo(layout->minimumSize()));
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (QWidget *active = QApplication::activeWindow())
        screen = active->screen();
    if (screen) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Only the main window keeps the run going: closing it ends the program with whatever these
    // windows began, instead of leaving a clone or a fetch to go on with no window to show it.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    m_windows.insert(identifier, window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
