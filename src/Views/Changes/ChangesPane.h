#pragma once

#include "Models/FileChange.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>

class ChangesPaneViewModel;
class WorkspaceViewModel;

// The left pane of a tab while it shows the working-tree changes: the header, the banner of a
// stopped merge or rebase, the two file lists and the commit form, top to bottom. It opens the
// diff of the file the user selects and closes a diff whose file has left both lists.
class ChangesPane : public QWidget
{
    Q_OBJECT

public:
    // Both models must outlive the pane, which paints in the theme of its window. reduceMotion
    // tells whether the desktop asks for less animation (none: it does not).
    ChangesPane(ChangesPaneViewModel *viewModel, WorkspaceViewModel *workspaceViewModel, QWidget *parent = nullptr,
                std::function<bool()> reduceMotion = {});

    // The four regions, by object name: "changes.header", "changes.banner", "changes.stage",
    // "changes.commit".
    QWidget *region(const QString &objectName) const;

private:
    void selectionChanged(const QSet<FileChange> &previous, const QSet<FileChange> &current);
    void listsChanged();
    void checkListCount();

    QPointer<ChangesPaneViewModel> m_viewModel;
    QPointer<WorkspaceViewModel> m_workspace;
    qsizetype m_lastListCount = 0;
    bool m_listCheckQueued = false;
};
