#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class ConflictResolutionView;
class MergeOutputPanel;
class MergeSidePanel;
class QSplitter;

// The merge view of the merge editor: our side and their side next to each other above the
// merged output. Every choice goes to the editor's model at once; the panels keep no state.
class MergePanelsView : public QWidget
{
    Q_OBJECT

public:
    explicit MergePanelsView(ConflictResolutionView *editor, QWidget *parent = nullptr);

    MergeSidePanel *oursPanel() const { return m_ours; }
    MergeSidePanel *theirsPanel() const { return m_theirs; }
    MergeOutputPanel *outputPanel() const { return m_output; }
    // How long the side lists take to scroll to another conflict; 0 jumps (reduced motion).
    void setScrollDuration(int milliseconds);

private:
    // The current conflict changed: its rows are focused and each side scrolls to it.
    void followCurrentConflict(bool scroll);

    QPointer<ConflictResolutionView> m_editor;
    MergeSidePanel *m_ours;
    MergeSidePanel *m_theirs;
    MergeOutputPanel *m_output;
    std::optional<qint64> m_shownConflict;
};
