#pragma once

#include <QtWidgets/QWidget>

class ContentViewModel;
class RepoGraphPaneViewModel;
class RepoHistoryAuthorsSection;
class RepoHistoryCommitMessageSection;
class RepoHistoryFileChangesSection;
class RepoHistoryNotificationSection;
class Scheduler;
class WorkspaceViewModel;

// The left pane of a tab while it shows the repository's history: a banner about uncommitted
// changes, then the selected commit's message, its parents and authors, and the files it changed,
// divided by lines. The sections follow the models themselves and the theme of their window; the
// pane only stacks them.
class RepoHistoryPane : public QWidget
{
    Q_OBJECT

public:
    // The three models and the scheduler must outlive the pane.
    RepoHistoryPane(ContentViewModel *content, WorkspaceViewModel *workspace, RepoGraphPaneViewModel *graph,
                    Scheduler &scheduler, QWidget *parent = nullptr);

    RepoHistoryNotificationSection *banner() const { return m_banner; }
    RepoHistoryCommitMessageSection *messageSection() const { return m_message; }
    RepoHistoryAuthorsSection *authorsSection() const { return m_authors; }
    RepoHistoryFileChangesSection *fileChangesSection() const { return m_files; }

private:
    RepoHistoryNotificationSection *m_banner;
    RepoHistoryCommitMessageSection *m_message;
    RepoHistoryAuthorsSection *m_authors;
    RepoHistoryFileChangesSection *m_files;
};
