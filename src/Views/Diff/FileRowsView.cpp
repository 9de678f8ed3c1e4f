/*
 * Ties the text model, the line delegate and the style together for a whole file's rows. The
 * gutter depends on the style, the added state and the row count, so it is worked out again
 * whenever one of them changes.
 */
#include "Views/Diff/FileRowsView.h"

#include "Models/Theme.h"
#include "Views/Common/WindowThemeColors.h"
#include "Views/Diff/FileLineDelegate.h"

#include <QtGui/QFontMetricsF>

FileRowsView::FileRowsView(QWidget *parent)
    : CodeRowsView(parent), m_model(new FileTextModel(this)), m_delegate(new FileLineDelegate(this))
{
    setObjectName(QStringLiteral("file-content.rows"));
    rebuildStyle();
    setModel(m_model);
    setItemDelegate(m_delegate);
}

void FileRowsView::setLines(FileTextModel::Lines lines, SourceLanguage language)
{
    // Decided before the lines are moved into the model. Exactly 100,000 lines still wrap; one
    // more does not.
    const bool wraps = qsizetype(lines.starts.size()) <= wrappedLineLimit && lines.text.size() <= wrappedTextLimit;
    // Uniform rows are laid out from the first one's height alone, not by measuring each.
    setUniformItemSizes(!wraps);
    m_model->setLines(std::move(lines), language);
    updateGutter();
}

void FileRowsView::setShownAsAdded(bool added)
{
    if (m_shownAsAdded == added)
        return;
    m_shownAsAdded = added;
    rebuildStyle();
    // Heights are kept by row width, which stays the same here, while the gutter and marker change
    // the width left for text. Old heights would therefore still match but be wrong.
    m_model->heights().clear();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QColor FileRowsView::addedBackground() const
{
    return windowThemeColors(this).diff.addition.color();
}

void FileRowsView::rebuildStyle()
{
    m_style = HunkBlockStyle::make(*this);
    m_markerWidth = m_shownAsAdded ? QFontMetricsF(m_style.numberFont).horizontalAdvance(addedMarker) : 0;
    updateGutter();
}

void FileRowsView::updateGutter()
{
    // Starts again from the preset, so a column widened for a long file shrinks back for a short
    // one.
    m_gutter = m_shownAsAdded ? addedGutter : Gutter();
    m_gutter.numberWidth = m_style.numberColumnWidth(m_gutter.numberWidth, numberGap, m_model->rowCount());
}

void FileRowsView::themeFontsChanged()
{
    rebuildStyle();
    m_model->heights().clear();
    CodeRowsView::themeFontsChanged();
}
