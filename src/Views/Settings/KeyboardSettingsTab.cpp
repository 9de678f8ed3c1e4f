/*
 * Joins the rows to the store and decides which row records. A row's request sets the recording
 * id, which starts that row's key monitor; the captured binding then goes through a conflict check
 * to the store, and recording ends whether or not it was accepted. Rows are not updated directly
 * after a change: the store's bindingsChanged signal makes all of them read their bindings again.
 * Without a store the rows show the defaults and edits do nothing.
 */
#include "Views/Settings/KeyboardSettingsTab.h"

#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/Settings/KeybindingRow.h"

#include <QtWidgets/QLabel>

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
        connect(row, &KeybindingRow::startRecordingRequested, this, [this, id] {
            showNotice(QString());
            setRecordingID(id);
        });
        connect(row, &KeybindingRow::cancelRecordingRequested, this, [this] { setRecordingID(std::nullopt); });
        connect(row, &KeybindingRow::escapePressed, this,
                [this] { showNotice(localized(u"Recording cancelled: the shortcut is unchanged."_s)); });
        // A refused binding ends the recording too; setRecordingID leaves the notice alone, so the
        // reason stays readable.
        connect(row, &KeybindingRow::captured, this, [this, id](const KeyBinding &binding) {
            bind(id, binding, false);
            setRecordingID(std::nullopt);
        });
        // A reset passes the same conflict check as a recording: if another command has since
        // taken this one's default, the reset is refused and the notice names that command.
        connect(row, &KeybindingRow::resetRequested, this,
                [this, id] { bind(id, KeyBinding::defaultFor(id), true); });
    }

    QVBoxLayout *actions = addColumnSection();
    auto *trailing = new QHBoxLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    m_notice = new QLabel;
    m_notice->setObjectName(u"keybinding.notice"_s);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setFont(textStyleFont(TextStyle::caption));
    setForeground(m_notice, ForegroundLevel::secondary);
    // Hidden explicitly, the label stays hidden when the tab is shown, until showNotice has text
    // for it.
    m_notice->hide();
    trailing->addWidget(m_notice, 1, Qt::AlignVCenter);
    // Takes up the spare width while the notice is hidden, which keeps Reset All at the trailing
    // edge.
    trailing->addStretch(0);
    m_resetAll = new QPushButton(localized(u"Reset All"_s));
    m_resetAll->setObjectName(u"keybinding.reset-all"_s);
    m_resetAll->setAutoDefault(false);
    trailing->addWidget(m_resetAll, 0, Qt::AlignVCenter);
    actions->addLayout(trailing);
    finish();

    // Goes straight to the store, without the conflict check in bind().
    connect(m_resetAll, &QPushButton::clicked, this, [this] {
        showNotice(QString());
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
    // Also removes the application-wide key filter, which would otherwise go on swallowing key
    // presses meant for other widgets.
    setRecordingID(std::nullopt);
}

void KeyboardSettingsTab::setRecordingID(std::optional<KeyBindingID> id)
{
    m_recordingID = id;
    // The row that stops goes first, so two monitors are never installed together.
    for (KeybindingRow *row : std::as_const(m_rows)) {
        // An empty id compares unequal to every row's id, so passing nullopt stops all rows.
        if (row->id() != id)
            row->setRecording(false);
    }
    if (KeybindingRow *recording = id ? row(*id) : nullptr)
        recording->setRecording(true);
}

void KeyboardSettingsTab::bind(KeyBindingID id, const KeyBinding &binding, bool reset)
{
    if (!m_store)
        return;
    // Nothing is written on a conflict, so the command keeps the shortcut it had.
    if (const std::optional<QString> other = m_store->conflictingCommand(id, binding)) {
        showNotice(localizedFormat(u"%@ is already the shortcut of %@; choose another."_s,
                                   {binding.displayString(), *other}));
        return;
    }
    showNotice(QString());
    if (reset)
        m_store->reset(id);
    else
        m_store->rebind(id, binding);
}

void KeyboardSettingsTab::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void KeyboardSettingsTab::showBindings()
{
    for (KeybindingRow *row : std::as_const(m_rows))
        row->setBinding(m_store ? m_store->binding(row->id()) : KeyBinding::defaultFor(row->id()));
}
