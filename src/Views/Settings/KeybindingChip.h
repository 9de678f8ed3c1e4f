#pragma once

#include <QtWidgets/QLabel>

// The shortcut of a keyboard settings row: monospaced text on a faint rounded fill, in the
// secondary colour, or in the accent colour while the row waits for keys.
class KeybindingChip : public QLabel
{
    Q_OBJECT

public:
    explicit KeybindingChip(QWidget *parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_recording = false;
};
