#include "Views/Diff/FileRowsView.h"

#include "Views/Diff/FileLineDelegate.h"

FileRowsView::FileRowsView(ThemeEngine *engine, QWidget *parent)
    : CodeRowsView(engine, parent), m_model(new FileTextModel(this)), m_delegate(new FileLineDelegate(this))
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

void FileRowsView::rebuildStyle()
{
    m_style = HunkBlockStyle::make(themeEngine(), highlighter().highlight(QString(), SourceLanguage::unknown).font);
}

void FileRowsView::themeFontsChanged()
{
    rebuildStyle();
    m_model->heights().clear();
    CodeRowsView::themeFontsChanged();
}
