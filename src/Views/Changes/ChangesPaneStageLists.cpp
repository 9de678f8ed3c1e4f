#include "Views/Changes/ChangesPaneStage.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/CapsuleButton.h"
#include "Views/Changes/StageListModel.h"

#include <QtCore/QMetaObject>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeView>

using namespace Qt::StringLiterals;

// What the two lists show: their rows, the selection the state holds, the headers' counts and the
// stage button under the pointer.

StageFileRowView ChangesPaneStage::fileRow(const FileChange &file, bool isStaged,
                                           const std::optional<QString> &displayName) const
{
    StageFileRowView row;
    row.file = file;
    row.isStaged = isStaged;
    row.displayName = displayName;
    row.isShowingDiff = isShowingDiff(file, isStaged);
    row.selectedCount = m_state->selectedCount(isStaged);
    row.isInSelection = m_state->isInSelection(file, isStaged);
    row.isRebasing = m_viewModel && m_viewModel->repoState() == RepositoryState::rebasing;
    // The banner's test, so a row offers the editor exactly where the banner would open it.
    row.canOpenMergeEditor = m_viewModel && m_viewModel->canMergeAsText(file);
    // Its name is never staged alone: a look-alike's stage is not its own.
    row.isWaiting = m_viewModel && file.pathBytes.isEmpty() && m_viewModel->isWaiting(file.path, isStaged);
    return row;
}

qreal ChangesPaneStage::stageButtonOpacity(const QModelIndex &index) const
{
    for (const Section &part : m_sections) {
        if (index.model() != part.model)
            continue;
        if (part.hovered.isValid() && part.hovered == index)
            return part.hoveredOpacity;
        if (part.leaving.isValid() && part.leaving == index)
            return part.leavingOpacity;
    }
    return 0;
}

void ChangesPaneStage::rebuild(Section &part)
{
    if (!m_viewModel)
        return;
    const QList<FileChange> &shown = part.staged ? m_viewModel->filteredStagedFiles() : m_viewModel->filteredUnstagedFiles();
    part.restoring = true;
    part.hovered = QPersistentModelIndex();
    part.leaving = QPersistentModelIndex();
    if (m_viewModel->displayMode() == ChangesDisplayMode::tree) {
        part.model->setTree(part.staged ? m_viewModel->stagedTree() : m_viewModel->unstagedTree());
        part.view->setRootIsDecorated(true);
        // Folders the user opened stay open across a refresh; new ones start closed.
        const QSet<QString> open = part.expandedFolders;
        std::function<void(const QModelIndex &)> reopen = [&](const QModelIndex &parent) {
            for (int row = 0; row < part.model->rowCount(parent); ++row) {
                const QModelIndex child = part.model->index(row, 0, parent);
                if (!child.data(StageListModel::IsFolderRole).toBool())
                    continue;
                if (open.contains(child.data(StageListModel::IdRole).toString())) {
                    part.view->expand(child);
                    reopen(child);
                }
            }
        };
        reopen(QModelIndex());
    } else {
        part.model->setFlat(shown, FileChange::disambiguatedDisplayNames(shown));
        part.view->setRootIsDecorated(false);
    }
    part.restoring = false;
    // The reset emptied the view's selection.
    part.heldIds = QSet<QString>();
    restoreSelection(part);
    updateHeader(part);
}

void ChangesPaneStage::restoreSelection(Section &part)
{
    const QSet<QString> &ids = m_state->selection(part.staged);
    // The ids the view itself just chose come back shared: its selection already holds them.
    if (ids == part.heldIds)
        return;
    // Putting back what the state holds is not a choice of the user's: no handler runs. The
    // ranges are whole rows already (one column), so Qt is not asked to widen them one by one.
    part.restoring = true;
    part.view->selectionModel()->select(part.model->selectionOf(ids), QItemSelectionModel::ClearAndSelect);
    part.heldIds = ids;
    part.restoring = false;
}

void ChangesPaneStage::listSelectionEdited(Section &part)
{
    if (part.restoring)
        return;
    // Read range by range: selectedRows() looks each row up among all the ranges.
    const QItemSelection selection = part.view->selectionModel()->selection();
    qsizetype rows = 0;
    for (const QItemSelectionRange &range : selection)
        rows += range.height();
    QSet<QString> ids;
    ids.reserve(rows);
    for (const QItemSelectionRange &range : selection) {
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (const FileChange *file = part.model->fileAt(part.model->index(row, 0, parent)))
                ids.insert(file->id);
    }
    part.heldIds = ids;
    m_state->setSelection(part.staged, ids);
}

void ChangesPaneStage::updateHeader(Section &part)
{
    if (!m_viewModel)
        return;
    const qsizetype shown = part.staged ? m_viewModel->filteredStagedFiles().size() : m_viewModel->filteredUnstagedFiles().size();
    part.title->setText(localizedFormat(part.staged ? u"Staged (%d)"_s : u"Unstaged (%d)"_s, {int(shown)}));
    const ChangesPaneStageState::BulkButton bulk = m_state->bulkButton(part.staged);
    part.bulk->setText(bulk.title);
    part.bulk->setObjectName(bulk.objectName.value_or(QString()));
    part.bulk->updateGeometry();
}

void ChangesPaneStage::setHovered(Section &part, const QModelIndex &index)
{
    const QModelIndex row = index.isValid() && !index.data(StageListModel::IsFolderRole).toBool() ? index : QModelIndex();
    if (QPersistentModelIndex(row) == part.hovered)
        return;
    part.leaving = part.hovered;
    part.hovered = QPersistentModelIndex(row);
    part.fade->stop();
    if (m_reduceMotion && m_reduceMotion()) {
        part.hoveredOpacity = 1;
        part.leavingOpacity = 0;
        part.view->viewport()->update();
        return;
    }
    part.hoveredOpacity = 0;
    part.leavingOpacity = 1;
    part.fade->start();
}

void ChangesPaneStage::pressedRow(Section &part, const QModelIndex &index)
{
    // Seen before the list acts on the press: only a press on the file already shown reads it
    // again; any other file loads through the selection.
    const FileChange *file = part.model->fileAt(index);
    if (!file || !m_workspace || m_workspace->diffSourceCommitHash() || m_workspace->diffSourceIsStaged() != part.staged)
        return;
    const std::optional<FileChange> &shown = m_workspace->selectedDiffFile();
    if (shown && shown->isSameFile(*file))
        m_workspace->reloadDiff();
}

bool ChangesPaneStage::isShowingDiff(const FileChange &file, bool staged) const
{
    // By path and side: a file with changes on either side is lit only in the list whose side
    // the pane shows.
    if (!m_workspace || !m_workspace->isDiffPaneVisible() || m_workspace->diffSourceCommitHash()
        || m_workspace->diffSourceIsStaged() != staged)
        return false;
    const std::optional<FileChange> &shown = m_workspace->selectedDiffFile();
    return shown && shown->isSameFile(file);
}

void ChangesPaneStage::clickedRow(Section &part, const QModelIndex &index)
{
    const FileChange *file = part.model->fileAt(index);
    if (!file || !m_workspace || isShowingDiff(*file, part.staged))
        return;
    const QList<FileChange> chosen = m_state->selectedFiles(part.staged);
    if (chosen.size() != 1 || chosen.first().id != file->id)
        return;
    m_workspace->showDiff(*file, std::nullopt, false, part.staged);
}

void ChangesPaneStage::queueSelectShownFile()
{
    // showDiff() sets the file, then its side.
    if (m_selectShownQueued)
        return;
    m_selectShownQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_selectShownQueued = false;
            selectShownFile();
        },
        Qt::QueuedConnection);
}

void ChangesPaneStage::selectShownFile()
{
    if (!m_workspace || !m_viewModel || !m_workspace->isDiffPaneVisible() || m_workspace->diffSourceCommitHash())
        return;
    const std::optional<FileChange> &shown = m_workspace->selectedDiffFile();
    const bool staged = m_workspace->diffSourceIsStaged();
    if (!shown || m_state->isInSelection(*shown, staged))
        return;
    const QList<FileChange> &files = staged ? m_viewModel->stagedFiles() : m_viewModel->unstagedFiles();
    const std::optional<qsizetype> at = ChangesPaneViewModel::firstIndexOfFile(files, *shown);
    if (at)
        m_state->setSelection(staged, {files.at(*at).id});
}

bool ChangesPaneStage::eventFilter(QObject *watched, QEvent *event)
{
    for (Section &part : m_sections) {
        if (watched != part.view->viewport())
            continue;
        if (event->type() == QEvent::MouseMove)
            setHovered(part, part.view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            setHovered(part, QModelIndex());
        else if (event->type() == QEvent::MouseButtonPress)
            pressedRow(part, part.view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}
