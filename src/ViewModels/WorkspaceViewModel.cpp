/*
 * Holds what a repository's workspace shows: the left pane, the display mode of the history's
 * files, the branch's line counts and the diff pane with its source. Each setter stores a value
 * and then signals it, and stays silent when the value is unchanged, so listeners can set values
 * back without a loop. showDiff and closeDiffPane change the diff's fields together, in an order
 * that listeners depend on.
 */
#include "ViewModels/WorkspaceViewModel.h"

#include "Models/CommitRow.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

WorkspaceViewModel::WorkspaceViewModel(QObject *parent) : QObject(parent) {}

void WorkspaceViewModel::setActiveTab(WorkspaceTab tab)
{
    if (m_activeTab == tab)
        return;
    m_activeTab = tab;
    Q_EMIT activeTabChanged(tab);
}

void WorkspaceViewModel::setHistoryFilesDisplayMode(ChangesDisplayMode mode)
{
    if (m_historyFilesDisplayMode == mode)
        return;
    m_historyFilesDisplayMode = mode;
    Q_EMIT historyFilesDisplayModeChanged(mode);
}

void WorkspaceViewModel::setBranchAdditions(int additions)
{
    if (m_branchAdditions == additions)
        return;
    m_branchAdditions = additions;
    Q_EMIT branchAdditionsChanged(additions);
}

void WorkspaceViewModel::setBranchDeletions(int deletions)
{
    if (m_branchDeletions == deletions)
        return;
    m_branchDeletions = deletions;
    Q_EMIT branchDeletionsChanged(deletions);
}

// The pane is made visible last, so a listener to its opening finds the file and its source
// complete. While it is already open, the signals come one by one: the same entry shown staged
// instead of unstaged raises only the staged one.
void WorkspaceViewModel::showDiff(const FileChange &file, const std::optional<QString> &commitHash,
                                  bool isMerge, bool isStaged)
{
    Log::ui().debug("Showing diff for %s%s", file.path,
                    commitHash ? u" at "_s + shortHash(*commitHash) : QString());
    setSelectedDiffFile(file);
    setDiffSourceCommitHash(commitHash);
    setDiffSourceIsMerge(isMerge);
    setDiffSourceIsStaged(isStaged);
    setDiffPaneVisible(true);
}

// Hides the pane before clearing the source, the reverse of showDiff, so the emptied fields are
// not announced while the pane still counts as visible.
void WorkspaceViewModel::closeDiffPane()
{
    Log::ui().debug("Closing diff pane");
    setDiffPaneVisible(false);
    setSelectedDiffFile(std::nullopt);
    setDiffSourceCommitHash(std::nullopt);
    setDiffSourceIsMerge(false);
    setDiffSourceIsStaged(false);
}

// Changes no state, since the file and its source are the same and only the content may differ.
// With the pane closed or no file chosen it does nothing, so callers need not check.
void WorkspaceViewModel::reloadDiff()
{
    if (m_isDiffPaneVisible && m_selectedDiffFile)
        Q_EMIT diffReloadRequested();
}

void WorkspaceViewModel::setDiffPaneVisible(bool visible)
{
    if (m_isDiffPaneVisible == visible)
        return;
    m_isDiffPaneVisible = visible;
    Q_EMIT isDiffPaneVisibleChanged(visible);
}

void WorkspaceViewModel::setSelectedDiffFile(const std::optional<FileChange> &file)
{
    if (m_selectedDiffFile == file)
        return;
    m_selectedDiffFile = file;
    Q_EMIT selectedDiffFileChanged();
}

void WorkspaceViewModel::setDiffSourceCommitHash(const std::optional<QString> &hash)
{
    if (m_diffSourceCommitHash == hash)
        return;
    m_diffSourceCommitHash = hash;
    Q_EMIT diffSourceCommitHashChanged();
}

void WorkspaceViewModel::setDiffSourceIsMerge(bool isMerge)
{
    if (m_diffSourceIsMerge == isMerge)
        return;
    m_diffSourceIsMerge = isMerge;
    Q_EMIT diffSourceIsMergeChanged(isMerge);
}

void WorkspaceViewModel::setDiffSourceIsStaged(bool isStaged)
{
    if (m_diffSourceIsStaged == isStaged)
        return;
    m_diffSourceIsStaged = isStaged;
    Q_EMIT diffSourceIsStagedChanged(isStaged);
}
