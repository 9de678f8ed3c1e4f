#include "Views/Diff/FileRowsView.h"

#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"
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
    m_model->setLines(std::move(lines), language);
}

void FileRowsView::setShownAsAdded(bool added)
{
    if (m_shownAsAdded == added)
        return;
    m_shownAsAdded = added;
    m_gutter = added ? addedGutter : Gutter();
    rebuildStyle();
    m_model->heights().clear();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QColor FileRowsView::addedBackground() const
{
    if (const ThemeEngine *engine = WindowTheme::engineOf(this))
        return engine->currentTheme().colors.diff.addition.color();
    // The built-in theme's addition colour: the token at 15 %.
    return ThemePainting::withOpacity(themeTokens().add, 0.15);
}

void FileRowsView::rebuildStyle()
{
    m_style = HunkBlockStyle::make(*this);
    m_markerWidth = m_shownAsAdded ? QFontMetricsF(m_style.numberFont).horizontalAdvance(addedMarker) : 0;
}

void FileRowsView::themeFontsChanged()
{
    rebuildStyle();
    m_model->heights().clear();
    CodeRowsView::themeFontsChanged();
}
