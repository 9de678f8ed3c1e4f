#pragma once

#include "Models/ConflictSides.h"
#include "Views/Conflict/MergeLineListModel.h"

#include <QtWidgets/QWidget>

class ConflictResolutionViewModel;
class MergeLineListView;
class QLabel;
class TButton;

// One side of the merge view: "A · OURS" or "B · THEIRS" with its commit, the side's lines with a
// checkbox on every line of a conflict, and the take-all button.
class MergeSidePanel : public QWidget
{
    Q_OBJECT

public:
    MergeSidePanel(bool isTheirs, ConflictResolutionViewModel *model, QWidget *parent = nullptr);

    // The commit the side comes from in the operation's own terms: "Commit abc1234 on HEAD",
    // "Rebasing onto commit abc1234 (HEAD)", "Commit def5678 of feature being replayed"; "Ours" or
    // "Theirs" while it is not known.
    static QString subtitle(bool isTheirs, const ConflictSides &sides);

    MergeLineListView *list() const { return m_list; }
    MergeLineListModel *lineModel() const { return m_lineModel; }

private:
    void applyTheme();

    const bool m_isTheirs;
    MergeLineListModel *m_lineModel;
    MergeLineListView *m_list;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_subtitle;
    TButton *m_takeAll;
    QLabel *m_noFileNotice = nullptr;
    QList<QWidget *> m_dividers;
};
