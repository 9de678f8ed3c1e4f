#pragma once

#include <QtCore/QObject>

// Checks for and installs new versions of the program. The menu's "Check for Updates…" item is
// enabled exactly while a check is allowed.
class Updater : public QObject
{
    Q_OBJECT

public:
    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};
