#pragma once

#include "Services/Updater.h"

#include <memory>

// Owns the program's updater for the whole run; the menu reads its state and starts its checks.
class UpdaterController
{
public:
    // Without an updater, the null one, which never checks.
    explicit UpdaterController(std::unique_ptr<Updater> updater = {});
    ~UpdaterController();
    UpdaterController(const UpdaterController &) = delete;
    UpdaterController &operator=(const UpdaterController &) = delete;

    Updater &updater() const { return *m_updater; }

private:
    std::unique_ptr<Updater> m_updater;
};
