#pragma once

// What a click on a file row of the changes lists asks for; the lists carry each out with the
// row's file.
enum class StageRowAction {
    stage,
    unstage,
    stageSelected,
    unstageSelected,
    discard,
    stashFile,
    ignore,
    openMergeEditor,
    resolveOurs,
    resolveTheirs,
    blame,
    history,
    copyPath,
    revealInFileManager,
    openInDefaultEditor,
    deleteFile,
};
