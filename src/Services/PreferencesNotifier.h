#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// Tells readers of a preference that someone wrote it: Preferences emits valueChanged after every
// write and removal of a key. A write on another thread reaches receivers on theirs (queued).
class PreferencesNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void valueChanged(const QString &key);
};
