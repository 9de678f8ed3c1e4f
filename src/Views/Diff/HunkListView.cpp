/*
 * Lists the hunks of one file's diff as rows, with one delegate for the unified layout and one for
 * side by side. Pointer moves and scrolling lead through hoverAt to setHoveredHunk, which starts
 * the fades and places a single button bar over the hovered hunk's header. m_hovered and m_leaving
 * are hunk indexes into the current file, with -1 for none, so a model reset clears both. Changes
 * to fonts or buttons discard the cached row heights, because header heights depend on them.
 */
#include "Views/Diff/HunkListView.h"

#include "Views/Diff/DiffHunkBlock.h"
#include "Views/Diff/HunkButtonBar.h"
#include "Views/Diff/SplitHunkBlock.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <optional>

HunkListView::HunkListView(QWidget *parent)
    : CodeRowsView(parent),
      m_model(new HunkRowModel(this)),
      m_unified(new DiffHunkBlock(this)),
      m_split(new SplitHunkBlock(this)),
      m_buttons(new HunkButtonBar(viewport())),
      m_fadeIn(new QVariantAnimation(this)),
      m_fadeOut(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("diff.hunk-list"));
    // The number column's width is taken from the model, so the model has to exist by now. The
    // style comes before setModel and setItemDelegate so that rows are not measured without it.
    rebuildStyle();
    setModel(m_model);
    setItemDelegate(m_unified);
    m_buttons->hide();

    for (QVariantAnimation *fade : {m_fadeIn, m_fadeOut})
        fade->setEasingCurve(QEasingCurve::InOutQuad);
    // The incoming fade drives both the outline and the button bar. The outgoing one below drives
    // the outline alone, since the single bar has already moved to the new hunk.
    connect(m_fadeIn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        m_buttons->setOpacity(m_hoverProgress);
        viewport()->update();
    });
    connect(m_fadeOut, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_leavingProgress = value.toReal();
        viewport()->update();
    });
    connect(m_fadeOut, &QVariantAnimation::finished, this, [this] { m_leaving = -1; });

    connect(m_buttons, &HunkButtonBar::stageClicked, this, [this] { trigger(m_onStage); });
    connect(m_buttons, &HunkButtonBar::unstageClicked, this, [this] { trigger(m_onUnstage); });
    connect(m_buttons, &HunkButtonBar::discardClicked, this, [this] { trigger(m_onDiscard); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A new file or layout: its rows are measured afresh, with its own number columns.
        updateNumberWidth();
        m_fadeIn->stop();
        m_fadeOut->stop();
        m_hovered = m_leaving = -1;
        m_hoverProgress = m_leavingProgress = 0;
        m_buttons->hide();
    });
}

HunkListView::~HunkListView() = default;

void HunkListView::setFile(FileDiff file, SourceLanguage language)
{
    // The same file read again keeps its place: the row at the top stays there while its hunk
    // (known by where it starts in the old version) is still in the diff.
    const FileDiff &before = m_model->file();
    const bool sameFile = m_model->rowCount() > 0 && before.oldPath == file.oldPath && before.newPath == file.newPath;
    std::optional<qint64> anchorStart;
    int anchorOffset = 0;
    int anchorPixels = 0;
    const int scrolled = verticalScrollBar()->value();
    // `before` refers to the file inside the model, so what is needed from it is copied out before
    // setFile replaces it.
    if (sameFile) {
        const QModelIndex top = indexAt(QPoint(0, 0));
        if (top.isValid()) {
            const HunkRowModel::Row &row = m_model->row(top.row());
            anchorStart = before.hunks[row.hunk].oldStart;
            anchorOffset = top.row() - m_model->headerRow(row.hunk);
            // Zero or negative: a top row that begins 5 pixels above the viewport gives -5.
            // Subtracting it after scrollTo moves the bar 5 further and restores the partly hidden
            // row.
            anchorPixels = visualRect(top).top();
        }
    }
    m_model->setFile(std::move(file), language);
    if (!sameFile)
        return;
    // The new rows are placed now, so the scroll range fits them before the place is restored.
    executeDelayedItemsLayout();
    const QList<DiffHunk> &hunks = m_model->file().hunks;
    for (int h = 0; anchorStart && h < hunks.size(); ++h) {
        if (hunks[h].oldStart != *anchorStart)
            continue;
        // The offset counts rows from the hunk's header. With the header at row 10 and an offset
        // of 4 the target is row 14, but if the hunk now ends at row 12, that last row is used
        // instead of one from the next hunk.
        const int target = std::min(m_model->headerRow(h) + anchorOffset, m_model->lastRow(h));
        const QModelIndex index = m_model->index(target);
        scrollTo(index, QAbstractItemView::PositionAtTop);
        verticalScrollBar()->setValue(verticalScrollBar()->value() - anchorPixels);
        return;
    }
    // The hunk went: the same distance down, as far as the new diff reaches.
    verticalScrollBar()->setValue(scrolled);
}

void HunkListView::setHunkLayout(HunkLayout layout)
{
    m_model->setLayout(layout);
    setItemDelegate(layout == HunkLayout::unified ? static_cast<HunkBlockDelegate *>(m_unified) : m_split);
}

HunkLayout HunkListView::hunkLayout() const { return m_model->layout(); }

void HunkListView::setHunkActions(HunkAction onStage, HunkAction onUnstage, HunkAction onDiscard)
{
    const bool had = hasHunkActions();
    const QSize before = buttonsSize();
    m_onStage = std::move(onStage);
    m_onUnstage = std::move(onUnstage);
    m_onDiscard = std::move(onDiscard);
    // The size hint covers the shown buttons only, so they are set before it is read.
    m_buttons->setShownButtons(bool(m_onStage), bool(m_onUnstage), bool(m_onDiscard));
    m_buttonsSize = m_buttons->sizeHint();
    // Headers keep room for the buttons, so their heights follow the set of buttons.
    if (had != hasHunkActions() || before != buttonsSize())
        remeasure();
    placeButtons();
    viewport()->update();
}

// A duration of 0 switches the animations off: setHoveredHunk then sets the end values directly.
void HunkListView::setHoverFadeDuration(int milliseconds) { m_fadeDuration = qMax(0, milliseconds); }

void HunkListView::rebuildStyle()
{
    m_style = HunkBlockStyle::make(*this);
    updateNumberWidth();
}

void HunkListView::updateNumberWidth()
{
    // With digits 8 wide in the unified layout, 4 digits need 4 * 8 + 8 = 40 and fit the base
    // width, while 5 digits widen the column to 48.
    const qint64 largest = m_model->largestLineNumber();
    m_numberWidth = hunkLayout() == HunkLayout::unified
                        ? m_style.numberColumnWidth(HunkBlockStyle::unifiedNumberWidth, HunkBlockStyle::unifiedNumberGap, largest)
                        : m_style.numberColumnWidth(HunkBlockStyle::splitNumberWidth, HunkBlockStyle::splitNumberGap, largest);
}

void HunkListView::remeasure()
{
    m_model->heights().clear();
    scheduleDelayedItemsLayout();
}

void HunkListView::themeFontsChanged()
{
    rebuildStyle();
    m_buttonsSize = m_buttons->sizeHint();
    m_model->heights().clear();
    // The base class comes last, so whatever it lays out or repaints finds the new style and no
    // heights from the old fonts.
    CodeRowsView::themeFontsChanged();
}

void HunkListView::mouseMoveEvent(QMouseEvent *event)
{
    CodeRowsView::mouseMoveEvent(event);
    hoverAt(event->position().toPoint());
}

bool HunkListView::viewportEvent(QEvent *event)
{
    // Mouse moves do not report the pointer leaving, so the hover is ended here. The button bar is
    // a child of the viewport, so moving on to a button sends no Leave and the hunk stays hovered.
    if (event->type() == QEvent::Leave)
        setHoveredHunk(-1);
    return CodeRowsView::viewportEvent(event);
}

void HunkListView::scrollContentsBy(int dx, int dy)
{
    CodeRowsView::scrollContentsBy(dx, dy);
    // The rows moved under a resting pointer.
    if (viewport()->underMouse())
        hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
    // Needed even after hoverAt, which returns early while the hunk stays the same although its
    // header has moved.
    placeButtons();
}

void HunkListView::updateGeometries()
{
    CodeRowsView::updateGeometries();
    placeButtons();
}

void HunkListView::hoverAt(QPoint position)
{
    const QModelIndex index = indexAt(position);
    setHoveredHunk(index.isValid() ? m_model->row(index.row()).hunk : -1);
}

void HunkListView::setHoveredHunk(int hunk)
{
    if (hunk == m_hovered)
        return;
    // Only one outgoing hunk is tracked, so moving on quickly replaces one that is still fading.
    if (m_hovered >= 0) {
        m_leaving = m_hovered;
        m_leavingProgress = m_hoverProgress;
        m_fadeOut->stop();
        if (m_fadeDuration > 0) {
            m_fadeOut->setStartValue(m_leavingProgress);
            m_fadeOut->setEndValue(0.0);
            // The fade starts from the strength the outline had reached and is shortened to match:
            // leaving at 0.5 with a duration of 200 fades out in 100 milliseconds, at the usual
            // pace.
            m_fadeOut->setDuration(int(m_fadeDuration * m_leavingProgress));
            m_fadeOut->start();
        } else {
            m_leaving = -1;
            m_leavingProgress = 0;
        }
    }
    m_hovered = hunk;
    m_hoverProgress = 0;
    m_fadeIn->stop();
    if (hunk >= 0) {
        if (m_fadeDuration > 0) {
            m_fadeIn->setStartValue(0.0);
            m_fadeIn->setEndValue(1.0);
            m_fadeIn->setDuration(m_fadeDuration);
            m_fadeIn->start();
        } else {
            m_hoverProgress = 1;
        }
    }
    // Covers the cases where no animation step sets the opacity, and keeps the bar from appearing
    // over the new header at the old hunk's strength.
    m_buttons->setOpacity(m_hoverProgress);
    placeButtons();
    viewport()->update();
}

void HunkListView::placeButtons()
{
    if (!hasHunkActions() || m_hovered < 0 || m_hovered >= int(m_model->file().hunks.size())) {
        m_buttons->hide();
        return;
    }
    const QRect header = visualRect(m_model->index(m_model->headerRow(m_hovered)));
    // The bar belongs to the header row, so it is hidden once that row is scrolled out, even while
    // the pointer is on the hunk's lines.
    if (!header.isValid() || !header.intersects(viewport()->rect())) {
        m_buttons->hide();
        return;
    }
    const int trailing = hunkLayout() == HunkLayout::unified ? HunkBlockStyle::unifiedHeaderPaddingX
                                                              : HunkBlockStyle::splitHeaderPaddingX;
    const QSize size = m_buttonsSize;
    // QRect::right() is the last pixel inside, hence the + 1. For a unified header 600 wide
    // starting at 0 and a bar 200 wide, the left edge is 600 - 12 - 200 = 388.
    m_buttons->setGeometry(QRect(QPoint(header.right() + 1 - trailing - size.width(),
                                        header.top() + (header.height() - size.height()) / 2),
                                 size));
    m_buttons->show();
    m_buttons->raise();
}

void HunkListView::trigger(const HunkAction &action)
{
    // The one bar serves whichever hunk is hovered, so the hunk is found through m_hovered, which
    // must still be an index into the current file.
    if (!action || m_hovered < 0 || m_hovered >= int(m_model->file().hunks.size()))
        return;
    // The action may reload this view or replace the actions: it runs on copies.
    const HunkAction call = action;
    const DiffHunk hunk = m_model->hunk(m_hovered);
    call(hunk);
}
