#pragma once

#include "Models/DiffResult.h"
#include "Models/SourceLanguage.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/Diff/HunkBlockStyle.h"
#include "Views/Diff/HunkRowModel.h"

#include <functional>

class DiffHunkBlock;
class HunkButtonBar;
class QVariantAnimation;
class SplitHunkBlock;

// The hunks of one file as one lazily painted list, unified or side by side. The pointer over a
// hunk's rows makes it the hovered hunk; when the view has hunk actions, the hovered hunk gets an
// outline and, at the right end of its header, a button for each action.
class HunkListView : public CodeRowsView
{
    Q_OBJECT

public:
    // Called with the hunk as the view received it.
    using HunkAction = std::function<void(const DiffHunk &)>;

    explicit HunkListView(QWidget *parent = nullptr);
    ~HunkListView() override;

    void setFile(FileDiff file, SourceLanguage language);
    void setHunkLayout(HunkLayout layout);
    HunkLayout hunkLayout() const;
    // An empty action hides its button; with none set there are neither buttons nor outline.
    void setHunkActions(HunkAction onStage, HunkAction onUnstage, HunkAction onDiscard);
    bool hasHunkActions() const { return m_onStage || m_onUnstage || m_onDiscard; }

    HunkRowModel *rowModel() const { return m_model; }
    const HunkBlockStyle &blockStyle() const { return m_style; }
    // Each number column's width in the current layout: the layout's own, or wider when the file's
    // largest line number needs it.
    int numberWidth() const { return m_numberWidth; }

    // The hunk under the pointer, -1 for none.
    int hoveredHunk() const { return m_hovered; }
    // 0 when the hunk has no outline now; up to the outline's full opacity while it fades in.
    qreal borderOpacity(int hunk) const
    {
        if (!hasHunkActions() || hunk < 0)
            return 0;
        if (hunk == m_hovered)
            return HunkBlockStyle::borderOpacity * m_hoverProgress;
        if (hunk == m_leaving)
            return HunkBlockStyle::borderOpacity * m_leavingProgress;
        return 0;
    }
    // The hunk's header carries the buttons.
    bool showsButtons(int hunk) const { return hasHunkActions() && hunk >= 0 && hunk == m_hovered; }
    // The room the buttons take in a header; empty without actions.
    QSize buttonsSize() const { return hasHunkActions() ? m_buttonsSize : QSize(); }

    // How long the outline and the buttons take to fade in or out; 0 shows and hides at once.
    void setHoverFadeDuration(int milliseconds);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void themeFontsChanged() override;

private:
    void rebuildStyle();
    void updateNumberWidth();
    void hoverAt(QPoint position);
    void setHoveredHunk(int hunk);
    void placeButtons();
    void trigger(const HunkAction &action);
    void remeasure();

    HunkRowModel *m_model;
    DiffHunkBlock *m_unified;
    SplitHunkBlock *m_split;
    HunkBlockStyle m_style;
    int m_numberWidth = HunkBlockStyle::unifiedNumberWidth;
    HunkAction m_onStage;
    HunkAction m_onUnstage;
    HunkAction m_onDiscard;
    HunkButtonBar *m_buttons;
    QSize m_buttonsSize;

    int m_hovered = -1;
    qreal m_hoverProgress = 0;
    // The hunk the pointer just left, fading out.
    int m_leaving = -1;
    qreal m_leavingProgress = 0;
    QVariantAnimation *m_fadeIn;
    QVariantAnimation *m_fadeOut;
    int m_fadeDuration = 150;
};
