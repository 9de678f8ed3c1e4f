#pragma once

class Preferences;

// The settings every fetch reads, anew on each call so that an applied change counts at the
// next fetch.
namespace FetchSettings {

// `autoPrune` when it is stored as a Boolean; true otherwise.
bool autoPruneEnabled(const Preferences &preferences);

} // namespace FetchSettings
