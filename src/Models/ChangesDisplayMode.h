#pragma once

// How the changes pane shows its two lists: one flat row per file, or folders and files as a
// tree built from the paths.
enum class ChangesDisplayMode { list, tree };
