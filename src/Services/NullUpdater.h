#pragma once

#include "Services/Updater.h"

// The updater of builds that update through the distribution's packages: it never allows a check
// and contacts nothing.
class NullUpdater final : public Updater
{
    Q_OBJECT

public:
    using Updater::Updater;

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
};
