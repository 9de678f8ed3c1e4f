#pragma once

// The left pane of a repository's workspace.
enum class WorkspaceTab {
    changes,     // the working-tree changes
    repoHistory, // the history of the selected commit
};
