#include "Views/Settings/KeyCaptureMonitor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

KeyCapture captureKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape)
        return {KeyCapture::Kind::cancel, {}};
    QString character = KeyBinding::keyName(key);
    if (character.isEmpty()) {
        // Qt's codes for keys without a character start at Escape's; below it a code is a code
        // point.
        if (key <= 0 || key >= Qt::Key_Escape || !QChar::isPrint(char32_t(key)))
            return {};
        const char32_t codePoint = char32_t(key);
        character = QString::fromUcs4(&codePoint, 1).toLower();
    }
    quint64 bits = 0;
    if (modifiers & Qt::ControlModifier)
        bits |= KeyBinding::command;
    if (modifiers & Qt::ShiftModifier)
        bits |= KeyBinding::shift;
    if (modifiers & Qt::AltModifier)
        bits |= KeyBinding::option;
    if (modifiers & Qt::MetaModifier)
        bits |= KeyBinding::control;
    return {KeyCapture::Kind::captured, {character, bits}};
}

KeyCaptureMonitor::KeyCaptureMonitor(QWidget *owner, std::function<void(const KeyBinding &)> onCaptured,
                                     std::function<void()> onCancel)
    : QObject(owner), m_owner(owner), m_onCaptured(std::move(onCaptured)), m_onCancel(std::move(onCancel))
{
}

KeyCaptureMonitor::~KeyCaptureMonitor() { stop(); }

void KeyCaptureMonitor::start()
{
    if (m_monitoring || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_monitoring = true;
}

void KeyCaptureMonitor::stop()
{
    if (!m_monitoring)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_monitoring = false;
}

bool KeyCaptureMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_owner || !m_monitoring)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, the press goes to the focus widget as a key press (and so to this filter)
        // instead of triggering an action.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        // Accepted, so that no parent widget is offered the press again.
        event->accept();
        const auto *press = static_cast<const QKeyEvent *>(event);
        const KeyCapture capture = captureKey(press->key(), press->modifiers());
        // The callbacks may stop this monitor or delete its owner: nothing of this is read after.
        switch (capture.kind) {
        case KeyCapture::Kind::cancel:
            if (m_onCancel)
                m_onCancel();
            break;
        case KeyCapture::Kind::captured:
            if (m_onCaptured)
                m_onCaptured(capture.binding);
            break;
        case KeyCapture::Kind::ignore:
            break;
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
