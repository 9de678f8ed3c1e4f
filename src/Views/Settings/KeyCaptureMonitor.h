#pragma once

#include "Models/KeyBinding.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

// What one key press means to a recording shortcut row.
struct KeyCapture
{
    enum class Kind {
        cancel,   // Escape, with any modifiers
        ignore,   // a key that gives no character: swallowed, recording goes on
        captured, // binding holds the shortcut
    };
    Kind kind = Kind::ignore;
    KeyBinding binding;

    friend bool operator==(const KeyCapture &, const KeyCapture &) = default;
};

// Turns Qt's key code and modifiers into a binding. The character is the key code lower-cased
// when it is a printable code point; Qt already folds Ctrl and Alt out of it and keeps the effect
// of Shift ("!" for Shift+1). Function keys, arrows, Delete and Backspace are kept by name; other
// keys beyond the Unicode range (Return, modifiers alone) give nothing.
KeyCapture captureKey(int key, Qt::KeyboardModifiers modifiers);

// While started, sees every key press of the application before any widget, shortcut or menu and
// consumes it. Shortcut overrides are accepted so that no action's shortcut fires: a shortcut in
// use is recorded instead of run.
class KeyCaptureMonitor : public QObject
{
    Q_OBJECT

public:
    // Passes everything through once the owner is gone.
    KeyCaptureMonitor(QWidget *owner, std::function<void(const KeyBinding &)> onCaptured,
                      std::function<void()> onCancel);
    ~KeyCaptureMonitor() override;

    // Starting twice installs one filter.
    void start();
    void stop();
    bool isMonitoring() const { return m_monitoring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    std::function<void(const KeyBinding &)> m_onCaptured;
    std::function<void()> m_onCancel;
    bool m_monitoring = false;
};
