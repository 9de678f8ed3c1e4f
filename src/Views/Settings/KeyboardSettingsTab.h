#pragma once

#include "Models/KeyBindingID.h"
#include "Views/Settings/SettingsForm.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <optional>

class KeybindingRow;
class KeybindingStore;
class QLabel;
class QPushButton;
struct KeyBinding;

// The Keyboard tab: one row per rebindable command, recording a new shortcut in one row at a
// time. Every change goes to the store at once; the settings window's Apply and Cancel play no
// part in it. A shortcut another command has is refused, so no two commands ever share one.
class KeyboardSettingsTab : public SettingsForm
{
    Q_OBJECT

public:
    explicit KeyboardSettingsTab(KeybindingStore *store, QWidget *parent = nullptr);

    std::optional<KeyBindingID> recordingID() const { return m_recordingID; }
    KeybindingRow *row(KeyBindingID id) const;
    QPushButton *resetAllButton() const { return m_resetAll; }
    // What became of the last recording when it was not a new shortcut: a refused shortcut (with
    // the command that has it) or Escape. Hidden while empty.
    QLabel *notice() const { return m_notice; }

protected:
    // A hidden tab (another tab chosen, the window closed) records nothing.
    void hideEvent(QHideEvent *event) override;

private:
    void setRecordingID(std::optional<KeyBindingID> id);
    void showBindings();
    // Binds unless another command answers to the binding already; then says which.
    void bind(KeyBindingID id, const KeyBinding &binding, bool reset);
    void showNotice(const QString &text);

    QPointer<KeybindingStore> m_store;
    std::optional<KeyBindingID> m_recordingID;
    QList<KeybindingRow *> m_rows;
    QPushButton *m_resetAll;
    QLabel *m_notice;
};
