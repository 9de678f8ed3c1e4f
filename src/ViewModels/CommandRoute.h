#pragma once

// Where a repository command was started: the Workspace menu or the Git toolbar. The routes share
// one flow and differ in how the activity is shown, how the tab is refreshed and how a failure is
// reported.
enum class CommandRoute { menu, toolbar };
