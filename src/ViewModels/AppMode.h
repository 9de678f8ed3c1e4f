#pragma once

// Which screen the main window shows.
enum class AppMode {
    welcome, // no repository shown: the welcome screen
    working, // the tab bar and the active tab
};
