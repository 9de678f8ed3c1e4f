#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Updater;

// Whether the menu's "Check for Updates…" item may be chosen: the updater's own flag, read at once
// and followed for as long as the model lives.
class CheckForUpdatesViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // The updater must outlive the model.
    explicit CheckForUpdatesViewModel(Updater &updater, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Logs, sends the usage signal and starts a check the user asked for.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void setCanCheckForUpdates(bool canCheck);

    Updater &m_updater;
    bool m_canCheckForUpdates = false;
};
