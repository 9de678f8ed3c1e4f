#pragma once

#include <QtCore/QAbstractAnimation>

// Runs Qt's animations in virtual time while it exists: they move only when the test advances
// the driver. One at a time.
class ManualAnimationDriver : public QAnimationDriver
{
    Q_OBJECT

public:
    ManualAnimationDriver();
    ~ManualAnimationDriver() override;

    qint64 elapsed() const override { return m_elapsed; }
    // Moves every running animation on by this many milliseconds.
    void advanceBy(qint64 milliseconds);

private:
    qint64 m_elapsed = 0;
};
