#pragma once

#include "Models/ChangesDisplayMode.h"
#include "Models/FileChange.h"
#include "ViewModels/WorkspaceTab.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

// What one repository's workspace shows: the active left pane, the diff pane with its file and
// where that file comes from, and the current branch's line counts against the default branch.
// Lives on the GUI thread; every change of a value is signalled.
class WorkspaceViewModel : public QObject
{
    Q_OBJECT

public:
    explicit WorkspaceViewModel(QObject *parent = nullptr);

    WorkspaceTab activeTab() const { return m_activeTab; }
    void setActiveTab(WorkspaceTab tab);

    bool isDiffPaneVisible() const { return m_isDiffPaneVisible; }
    const std::optional<FileChange> &selectedDiffFile() const { return m_selectedDiffFile; }
    // The commit the file change belongs to; none for a working-tree change.
    const std::optional<QString> &diffSourceCommitHash() const { return m_diffSourceCommitHash; }
    bool diffSourceIsMerge() const { return m_diffSourceIsMerge; }
    // The working-tree change is the staged (index) side.
    bool diffSourceIsStaged() const { return m_diffSourceIsStaged; }

    // The history pane's changed files as a list or a folder tree; kept here, with the tab, so the
    // choice outlives the pane when another tab is shown for a while.
    ChangesDisplayMode historyFilesDisplayMode() const { return m_historyFilesDisplayMode; }
    void setHistoryFilesDisplayMode(ChangesDisplayMode mode);

    int branchAdditions() const { return m_branchAdditions; }
    void setBranchAdditions(int additions);
    int branchDeletions() const { return m_branchDeletions; }
    void setBranchDeletions(int deletions);

    // Opens the diff pane on the file, or shows another file in the open pane.
    void showDiff(const FileChange &file, const std::optional<QString> &commitHash, bool isMerge,
                  bool isStaged);
    // Closes the diff pane and forgets its file and source.
    void closeDiffPane();
    // The working tree or the index may have changed under the shown file: the diff pane reads
    // it again where it stands. Nothing happens without a file shown.
    void reloadDiff();

Q_SIGNALS:
    void activeTabChanged(WorkspaceTab tab);
    void isDiffPaneVisibleChanged(bool visible);
    void selectedDiffFileChanged();
    void diffSourceCommitHashChanged();
    void diffSourceIsMergeChanged(bool isMerge);
    void diffSourceIsStagedChanged(bool isStaged);
    void diffReloadRequested();
    void historyFilesDisplayModeChanged(ChangesDisplayMode mode);
    void branchAdditionsChanged(int additions);
    void branchDeletionsChanged(int deletions);

private:
    void setDiffPaneVisible(bool visible);
    void setSelectedDiffFile(const std::optional<FileChange> &file);
    void setDiffSourceCommitHash(const std::optional<QString> &hash);
    void setDiffSourceIsMerge(bool isMerge);
    void setDiffSourceIsStaged(bool isStaged);

    WorkspaceTab m_activeTab = WorkspaceTab::repoHistory;
    bool m_isDiffPaneVisible = false;
    std::optional<FileChange> m_selectedDiffFile;
    std::optional<QString> m_diffSourceCommitHash;
    bool m_diffSourceIsMerge = false;
    bool m_diffSourceIsStaged = false;
    ChangesDisplayMode m_historyFilesDisplayMode = ChangesDisplayMode::list;
    int m_branchAdditions = 0;
    int m_branchDeletions = 0;
};
