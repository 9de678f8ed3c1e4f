#pragma once

#include "Views/Common/CodeRowsView.h"
#include "Views/Diff/FileTextModel.h"
#include "Views/Diff/HunkBlockStyle.h"

class FileLineDelegate;

// A whole file's text as numbered, highlighted rows, painted lazily: only rows in view are
// highlighted, and long lines wrap.
class FileRowsView : public CodeRowsView
{
    Q_OBJECT

public:
    static constexpr int paddingX = 12;
    static constexpr int numberWidth = 50;
    static constexpr int numberSpacing = 8;

    // The engine may be null (default tokens and fonts).
    explicit FileRowsView(ThemeEngine *engine, QWidget *parent = nullptr);

    void setLines(FileTextModel::Lines lines, SourceLanguage language);
    FileTextModel *textModel() const { return m_model; }
    const HunkBlockStyle &rowStyle() const { return m_style; }

    // Where a row's code starts and how wide it may be.
    static qreal textLeft() { return paddingX + numberWidth + numberSpacing; }
    static qreal textWidth(int rowWidth) { return qMax<qreal>(1, rowWidth - textLeft() - paddingX); }

protected:
    void themeFontsChanged() override;

private:
    void rebuildStyle();

    FileTextModel *m_model;
    FileLineDelegate *m_delegate;
    HunkBlockStyle m_style;
};
