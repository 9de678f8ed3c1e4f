#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ConflictResolutionView;
class ConflictResolutionViewModel;
class MergeLineListModel;
class MergeLineListView;
class QLabel;
class TButton;

// The merged text as the current choices make it, with the moves between conflicts and the four
// choices for the current conflict.
class MergeOutputPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MergeOutputPanel(ConflictResolutionView *editor, QWidget *parent = nullptr);

    MergeLineListView *list() const { return m_list; }
    MergeLineListModel *lineModel() const { return m_lineModel; }
    // The counter, moves and presets follow the current conflict.
    void updateToolbar();

private:
    void applyTheme();

    QPointer<ConflictResolutionView> m_editor;
    MergeLineListModel *m_lineModel;
    MergeLineListView *m_list;
    QLabel *m_title;
    QLabel *m_counter;
    QLabel *m_deletedNotice = nullptr;
    TButton *m_previous;
    TButton *m_next;
    QWidget *m_presetDivider;
    QList<TButton *> m_presets;
    QList<QWidget *> m_dividers;
};
