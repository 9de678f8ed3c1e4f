#include "Views/Changes/ChangesPane.h"

#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPaneCommit.h"
#include "Views/Changes/ChangesPaneHeader.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/Changes/ConflictBanner.h"
#include "Views/Common/Divider.h"

#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool holdsFile(const QList<FileChange> &files, const FileChange &shown)
{
    return std::any_of(files.begin(), files.end(), [&](const FileChange &file) { return file.isSameFile(shown); });
}

} // namespace

ChangesPane::ChangesPane(ChangesPaneViewModel *viewModel, WorkspaceViewModel *workspaceViewModel, QWidget *parent,
                         std::function<bool()> reduceMotion)
    : QWidget(parent), m_viewModel(viewModel), m_workspace(workspaceViewModel),
      m_lastListCount(viewModel->stagedFiles().size() + viewModel->unstagedFiles().size())
{
    setObjectName(u"changes-pane"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ChangesPaneHeader(viewModel, this));
    auto *banner = new ConflictBanner(viewModel, this);
    column->addWidget(banner);
    auto *stage = new ChangesPaneStage(viewModel, workspaceViewModel, std::move(reduceMotion), this);
    column->addWidget(stage, 1);
    // The list of the conflicted files, never the banner's next button.
    banner->setFocusFallback(stage->list(false));
    column->addWidget(new Divider(this));
    column->addWidget(new ChangesPaneCommit(viewModel, this));

    connect(viewModel, &ChangesPaneViewModel::selectedFilesChanged, this, &ChangesPane::selectionChanged);
    connect(viewModel, &ChangesPaneViewModel::stagedFilesChanged, this, &ChangesPane::listsChanged);
    connect(viewModel, &ChangesPaneViewModel::unstagedFilesChanged, this, &ChangesPane::listsChanged);
}

QWidget *ChangesPane::region(const QString &objectName) const
{
    return findChild<QWidget *>(objectName, Qt::FindDirectChildrenOnly);
}

void ChangesPane::selectionChanged(const QSet<FileChange> &previous, const QSet<FileChange> &current)
{
    // Clearing the selection leaves the diff that is open.
    if (current == previous || current.isEmpty() || !m_workspace)
        return;
    // With several files selected the diff shows the one whose path sorts last.
    const FileChange shown = *std::max_element(current.begin(), current.end(), [](const FileChange &a, const FileChange &b) {
        return a.path < b.path;
    });
    // The staged side only when the entry came from the staged list: a file with changes on both
    // sides shows the side the user clicked.
    const QList<FileChange> &staged = m_viewModel->stagedFiles();
    const bool isStaged = std::any_of(staged.begin(), staged.end(), [&](const FileChange &file) {
        return file.id == shown.id;
    });
    m_workspace->showDiff(shown, std::nullopt, false, isStaged);
}

void ChangesPane::listsChanged()
{
    // An operation often writes both lists one after the other (a file moving from one to the
    // other); the count is judged once both writes are done, at the end of this turn.
    if (m_listCheckQueued)
        return;
    m_listCheckQueued = true;
    QTimer::singleShot(0, this, &ChangesPane::checkListCount);
}

void ChangesPane::checkListCount()
{
    m_listCheckQueued = false;
    if (!m_viewModel || !m_workspace)
        return;
    const qsizetype count = m_viewModel->stagedFiles().size() + m_viewModel->unstagedFiles().size();
    if (count == m_lastListCount)
        return;
    m_lastListCount = count;
    const std::optional<FileChange> &shown = m_workspace->selectedDiffFile();
    if (!shown)
        return;
    if (holdsFile(m_viewModel->stagedFiles(), *shown) || holdsFile(m_viewModel->unstagedFiles(), *shown))
        return;
    m_workspace->closeDiffPane();
}
