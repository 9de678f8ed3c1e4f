/*
 * Mirrors the updater's can-check flag into a property the interface can bind to, and passes a
 * click on to the updater after recording it.
 */
#include "ViewModels/CheckForUpdatesViewModel.h"

#include "Services/Updater.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

CheckForUpdatesViewModel::CheckForUpdatesViewModel(Updater &updater, QObject *parent)
    : QObject(parent), m_updater(updater)
{
    // Connecting before the first read leaves no gap in which a change could be missed; the setter
    // drops a repeated value.
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, &CheckForUpdatesViewModel::setCanCheckForUpdates);
    setCanCheckForUpdates(updater.canCheckForUpdates());
}

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

void CheckForUpdatesViewModel::checkForUpdates()
{
    Log::app().info("op=about.checkForUpdates.clicked");
    sendUsageSignal(u"about.checkForUpdates.clicked"_s);
    m_updater.checkForUpdates();
}
