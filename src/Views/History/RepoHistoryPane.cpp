/*
 * Builds the four sections of the history pane and stacks them in one column without gaps. Each
 * section gets the models it needs in its constructor, and no signals are connected here. The Qt
 * parent owns the sections and dividers, so nothing is deleted by hand.
 */
#include "Views/History/RepoHistoryPane.h"

#include "Views/Common/Divider.h"
#include "Views/History/RepoHistoryAuthorsSection.h"
#include "Views/History/RepoHistoryCommitMessageSection.h"
#include "Views/History/RepoHistoryFileChangesSection.h"
#include "Views/History/RepoHistoryNotificationSection.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

RepoHistoryPane::RepoHistoryPane(ContentViewModel *content, WorkspaceViewModel *workspace,
                                 RepoGraphPaneViewModel *graph, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"history.pane"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new RepoHistoryNotificationSection(content, workspace, this);
    m_message = new RepoHistoryCommitMessageSection(graph, scheduler, this);
    m_authors = new RepoHistoryAuthorsSection(graph, this);
    m_files = new RepoHistoryFileChangesSection(graph, workspace, this);
    column->addWidget(m_banner);
    column->addWidget(new Divider(this));
    column->addWidget(m_message);
    column->addWidget(new Divider(this));
    column->addWidget(m_authors);
    column->addWidget(new Divider(this));
    // The only item with a stretch factor, so the file list takes the height the sections above
    // leave over.
    column->addWidget(m_files, 1);
}
