#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C in a terminal) into an ordinary quit
// of the event loop, so the clean-up that runs on quit also runs then. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
