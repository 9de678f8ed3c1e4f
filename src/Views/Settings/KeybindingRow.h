#pragma once

#include "Models/KeyBinding.h"
#include "Models/KeyBindingID.h"

#include <QtWidgets/QWidget>

class KeyCaptureMonitor;
class KeybindingChip;
class QLabel;
class QPushButton;

// One command of the keyboard settings: its title, its shortcut, Record (Cancel while recording)
// and Reset. While recording it captures the next key press of the whole application.
class KeybindingRow : public QWidget
{
    Q_OBJECT

public:
    KeybindingRow(KeyBindingID id, QWidget *parent = nullptr);

    KeyBindingID id() const { return m_id; }
    void setBinding(const KeyBinding &binding);
    // Installs the key monitor while set and removes it when cleared.
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }

    KeybindingChip *chip() const { return m_chip; }
    QPushButton *recordButton() const { return m_record; }
    QPushButton *resetButton() const { return m_reset; }

Q_SIGNALS:
    void startRecordingRequested();
    void cancelRecordingRequested();
    // Escape ended the recording (cancelRecordingRequested follows).
    void escapePressed();
    void captured(const KeyBinding &binding);
    void resetRequested();

private:
    void showState();

    KeyBindingID m_id;
    KeyBinding m_binding;
    bool m_recording = false;
    QLabel *m_title;
    KeybindingChip *m_chip;
    QPushButton *m_record;
    QPushButton *m_reset;
    KeyCaptureMonitor *m_monitor;
};
