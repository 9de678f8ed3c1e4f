#include "Views/Settings/KeyboardSettingsTab.h"

#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Views/Settings/KeybindingRow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

KeyboardSettingsTab::KeyboardSettingsTab(KeybindingStore *store, QWidget *parent)
    : SettingsForm(parent), m_store(store)
{
    setObjectName(u"keybinding.tab"_s);

    QVBoxLayout *shortcuts = addColumnSection(localized(u"Shortcuts"_s));
    for (KeyBindingID id : allKeyBindingIDs()) {
        auto *row = new KeybindingRow(id);
        shortcuts->addWidget(row);
        m_rows.append(row);
        connect(row, &KeybindingRow::startRecordingRequested, this, [this, id] { setRecordingID(id); });
        connect(row, &KeybindingRow::cancelRecordingRequested, this, [this] { setRecordingID(std::nullopt); });
        connect(row, &KeybindingRow::captured, this, [this, id](const KeyBinding &binding) {
            if (m_store)
                m_store->rebind(id, binding);
            setRecordingID(std::nullopt);
        });
        connect(row, &KeybindingRow::resetRequested, this, [this, id] {
            if (m_store)
                m_store->reset(id);
        });
    }

    QVBoxLayout *actions = addColumnSection();
    auto *trailing = new QHBoxLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->addStretch(1);
    m_resetAll = new QPushButton(localized(u"Reset All"_s));
    m_resetAll->setObjectName(u"keybinding.reset-all"_s);
    m_resetAll->setAutoDefault(false);
    trailing->addWidget(m_resetAll, 0, Qt::AlignVCenter);
    actions->addLayout(trailing);
    finish();

    connect(m_resetAll, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->resetAll();
    });
    if (m_store)
        connect(m_store, &KeybindingStore::bindingsChanged, this, &KeyboardSettingsTab::showBindings);
    showBindings();
}

KeybindingRow *KeyboardSettingsTab::row(KeyBindingID id) const
{
    for (KeybindingRow *row : m_rows) {
        if (row->id() == id)
            return row;
    }
    return nullptr;
}

void KeyboardSettingsTab::hideEvent(QHideEvent *event)
{
    SettingsForm::hideEvent(event);
    setRecordingID(std::nullopt);
}

void KeyboardSettingsTab::setRecordingID(std::optional<KeyBindingID> id)
{
    m_recordingID = id;
    // The row that stops goes first, so two monitors are never installed together.
    for (KeybindingRow *row : std::as_const(m_rows)) {
        if (row->id() != id)
            row->setRecording(false);
    }
    if (KeybindingRow *recording = id ? row(*id) : nullptr)
        recording->setRecording(true);
}

void KeyboardSettingsTab::showBindings()
{
    for (KeybindingRow *row : std::as_const(m_rows))
        row->setBinding(m_store ? m_store->binding(row->id()) : KeyBinding::defaultFor(row->id()));
}
