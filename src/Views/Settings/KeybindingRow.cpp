/*
 * Turns button clicks and captured keys into signals and shows whatever state it is given. A click
 * on Record changes nothing here: the listener answers the request with setRecording(true), which
 * starts the key monitor and redraws the row. A captured key likewise leaves the row recording
 * until the listener calls setRecording(false).
 */
#include "Views/Settings/KeybindingRow.h"

#include "Services/KeyBindingTitle.h"
#include "Services/LocalizationManager.h"
#include "Views/Settings/KeyCaptureMonitor.h"
#include "Views/Settings/KeybindingChip.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

KeybindingRow::KeybindingRow(KeyBindingID id, QWidget *parent) : QWidget(parent), m_id(id)
{
    const QString name = u"keybinding.row."_s + rawValue(id);
    setObjectName(name);

    m_title = new QLabel(keyBindingTitle(id), this);
    m_title->setObjectName(name + u".title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_chip = new KeybindingChip(this);
    m_chip->setObjectName(name + u".display"_s);
    m_record = new QPushButton(this);
    m_reset = new QPushButton(localized(u"Reset"_s), this);
    m_reset->setObjectName(name + u".reset"_s);
    // In a dialog an auto-default button can be pressed by Enter typed in another control.
    for (QPushButton *button : {m_record, m_reset})
        button->setAutoDefault(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    row->addWidget(m_record, 0, Qt::AlignVCenter);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);

    // Escape sends two signals, while the Cancel button sends only the second, so a listener can
    // tell them apart.
    m_monitor = new KeyCaptureMonitor(
        this, [this](const KeyBinding &binding) { Q_EMIT captured(binding); },
        [this] {
            Q_EMIT escapePressed();
            Q_EMIT cancelRecordingRequested();
        });

    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recording)
            Q_EMIT cancelRecordingRequested();
        else
            Q_EMIT startRecordingRequested();
    });
    connect(m_reset, &QPushButton::clicked, this, &KeybindingRow::resetRequested);
    showState();
}

void KeybindingRow::setBinding(const KeyBinding &binding)
{
    m_binding = binding;
    showState();
}

void KeybindingRow::setRecording(bool recording)
{
    // Starting or stopping the monitor twice has no effect, so this may precede the check below,
    // which only spares a redraw.
    if (recording)
        m_monitor->start();
    else
        m_monitor->stop();
    if (m_recording == recording)
        return;
    m_recording = recording;
    showState();
}

void KeybindingRow::showState()
{
    const QString name = objectName();
    m_chip->setText(m_recording ? localized(u"Press keys…"_s) : m_binding.displayString());
    m_chip->setRecording(m_recording);
    m_record->setText(m_recording ? localized(u"Cancel"_s) : localized(u"Record"_s));
    // The button's object name follows its state: a lookup by the ".record" name finds nothing
    // while the row records.
    m_record->setObjectName(name + (m_recording ? u".cancel"_s : u".record"_s));
}
