#pragma once

#include <QtCore/QtGlobal>

class Preferences;

// The settings every fetch reads, anew on each call so that an applied change counts at the
// next fetch.
namespace FetchSettings {

// `autoPrune` when it is stored as a Boolean; true otherwise.
bool autoPruneEnabled(const Preferences &preferences);

// Minutes between automatic fetches, `autoFetchInterval` as stored; 5 when unset or not an
// integer. Below 1 means off.
qint64 autoFetchIntervalMinutes(const Preferences &preferences);

} // namespace FetchSettings
