/*
 * Lays out two side panels above an output panel and keeps both side lists on the editor's current
 * conflict. The editor's index change and the model's hunk change both end in
 * followCurrentConflict(), which hands the conflict's id to each line model and, for an index
 * change only, scrolls each list to the first row of that conflict.
 */
#include "Views/Conflict/MergePanelsView.h"

#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineListView.h"
#include "Views/Conflict/MergeOutputPanel.h"
#include "Views/Conflict/MergeSidePanel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSplitter>

using namespace Qt::StringLiterals;

MergePanelsView::MergePanelsView(ConflictResolutionView *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(u"merge-editor.panels"_s);
    ConflictResolutionViewModel *model = editor->model();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->setChildrenCollapsible(false);
    auto *sides = new QSplitter(Qt::Horizontal, vertical);
    sides->setChildrenCollapsible(false);
    sides->setMinimumHeight(200);
    m_ours = new MergeSidePanel(false, model, sides);
    m_theirs = new MergeSidePanel(true, model, sides);
    m_output = new MergeOutputPanel(editor, vertical);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    column->addWidget(vertical);

    // A reload starts again at the tops of the lists; only later moves scroll.
    connect(model, &ConflictResolutionViewModel::hunksChanged, this, [this] { followCurrentConflict(false); });
    connect(editor, &ConflictResolutionView::currentConflictIndexChanged, this, [this] { followCurrentConflict(true); });
    // The connections report later changes only, so a conflict that is already current is taken
    // over here.
    followCurrentConflict(false);
}

void MergePanelsView::setScrollDuration(int milliseconds)
{
    m_ours->list()->setScrollDuration(milliseconds);
    m_theirs->list()->setScrollDuration(milliseconds);
}

void MergePanelsView::followCurrentConflict(bool scroll)
{
    if (!m_editor)
        return;
    const std::optional<qint64> current = m_editor->currentConflictHunkID();
    // Both models get the id on each call, even when there is no current conflict, before the
    // checks below decide about scrolling.
    for (MergeSidePanel *side : {m_ours, m_theirs})
        side->lineModel()->setFocusedHunk(current);
    // Compared before it is stored. A reload stores its id too: if it records 7 and an index
    // change then reports 7 again, nothing scrolls.
    const bool changed = current != m_shownConflict;
    m_shownConflict = current;
    if (!scroll || !changed || !current)
        return;
    for (MergeSidePanel *side : {m_ours, m_theirs}) {
        // A side without lines in this conflict stays where it is.
        const int row = side->lineModel()->firstRowOfHunk(*current);
        if (row >= 0)
            side->list()->scrollRowToTop(row);
    }
}
