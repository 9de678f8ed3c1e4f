#pragma once

#include <chrono>
#include <optional>

// Runs the application's own loop, as main does, until something quits it, and returns its exit
// status; none when the guard had to quit it, so that a run that never ends fails its test.
std::optional<int> runUntilQuit(std::chrono::seconds guard = std::chrono::seconds(60));
