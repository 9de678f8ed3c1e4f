#pragma once

#include "Models/ChangesDisplayMode.h"
#include "Models/FileChange.h"
#include "Models/FileChangesSortOrder.h"
#include "ViewModels/HistoryFileListing.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>
#include <stop_token>

class HistoryFileRowDelegate;
class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeView;
class RepoGraphPaneViewModel;
class StageListModel;
class TLoadingState;
class TovikTextField;
class WorkspaceViewModel;

// The changed files of the commit selected in the graph: the counts of added, modified and
// deleted files, a filter, the order by name and a list or folder tree of the files; a click
// shows the file's diff in that commit. The list and its loading belong to the graph model,
// which the section asks for the files of each newly selected commit. The filter, the order and
// the open folders live as long as the section; the display mode is the tab's, in its workspace
// model.
class RepoHistoryFileChangesSection : public QWidget
{
    Q_OBJECT

public:
    // Both models must outlive the section. Fonts and colours come from the theme of its window.
    RepoHistoryFileChangesSection(RepoGraphPaneViewModel *graph, WorkspaceViewModel *workspace,
                                  QWidget *parent = nullptr);
    ~RepoHistoryFileChangesSection() override;

    bool isSearchActive() const { return m_isSearchActive; }
    void setSearchActive(bool active);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    FileChangesSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(FileChangesSortOrder order);
    ChangesDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(ChangesDisplayMode mode);

    // What the header and the list show now.
    const HistoryFileListing &listing() const { return m_listing; }
    // Shows the file's diff in the selected commit.
    void openDiff(const FileChange &file);

    QTreeView *fileList() const { return m_list; }
    StageListModel *rows() const { return m_rows; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void followSelection();
    void rebuild();
    void updateHeader();
    void updateControls();
    void applyTheme();
    void reopenFolders(const QModelIndex &parent);

    QPointer<RepoGraphPaneViewModel> m_graph;
    QPointer<WorkspaceViewModel> m_workspace;

    bool m_isSearchActive = false;
    QString m_searchText;
    FileChangesSortOrder m_sortOrder = FileChangesSortOrder::ascend;
    ChangesDisplayMode m_displayMode = ChangesDisplayMode::list;
    // Folders the user opened, by node id; a folder of that path in the next commit opens too.
    QSet<QString> m_openFolders;
    bool m_restoringFolders = false;

    // The hash the last load was asked for (none: no commit selected).
    std::optional<QString> m_loadKey;
    bool m_hasLoaded = false;
    std::stop_source m_loadStop;

    HistoryFileListing m_listing;

    QStackedWidget *m_pages;
    QWidget *m_blank;
    QWidget *m_content;
    QLabel *m_badgeLetters[3];
    QLabel *m_badgeCounts[3];
    QWidget *m_badges[3];
    QLabel *m_total;
    TovikTextField *m_filter;
    QToolButton *m_search;
    QToolButton *m_order;
    QToolButton *m_mode;
    QStackedWidget *m_files;
    TLoadingState *m_loading;
    QWidget *m_empty;
    QTreeView *m_list;
    StageListModel *m_rows;
    HistoryFileRowDelegate *m_delegate;
};
