/*
 * Replaces a null updater with a NullUpdater, so updater() can dereference without testing.
 */
#include "Services/UpdaterController.h"

#include "Services/NullUpdater.h"

UpdaterController::UpdaterController(std::unique_ptr<Updater> updater)
    : m_updater(updater ? std::move(updater) : std::make_unique<NullUpdater>())
{
}

UpdaterController::~UpdaterController() = default;
