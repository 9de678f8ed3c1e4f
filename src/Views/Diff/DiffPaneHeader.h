#pragma once

#include "Models/CodeDiffMode.h"
#include "Models/FileChange.h"

#include <optional>

#include <QtWidgets/QWidget>

class DiffPaneModel;
class HeaderSymbolButton;
class MiddleElidedLabel;
class TSymbol;

// The diff pane's header: the file's status icon and path (a rename's old path under it), then
// the full-context and Markdown switches, the unified / side-by-side / whole-file picker and the
// close button. It acts on the pane's model and the tab's workspace model only.
class DiffPaneHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int paddingX = 12;
    static constexpr int paddingY = 8;

    DiffPaneHeader(DiffPaneModel *model, QWidget *parent = nullptr);

    TSymbol *fileIcon() const { return m_icon; }
    MiddleElidedLabel *pathLabel() const { return m_path; }
    // The old path of a rename or copy; hidden otherwise.
    QWidget *originalPathRow() const { return m_originalRow; }
    MiddleElidedLabel *originalPathLabel() const { return m_originalPath; }
    HeaderSymbolButton *fullContextButton() const { return m_fullContext; }
    HeaderSymbolButton *markdownButton() const { return m_markdown; }
    HeaderSymbolButton *modeButton(CodeDiffMode mode) const;
    HeaderSymbolButton *closeButton() const { return m_close; }

    // The icon of a status as the header shows it.
    static QString statusSymbol(const std::optional<TrackedStatus> &status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void applyTheme();

    DiffPaneModel *m_model;
    TSymbol *m_icon;
    QWidget *m_labels;
    MiddleElidedLabel *m_path;
    QWidget *m_originalRow;
    TSymbol *m_originalArrow;
    MiddleElidedLabel *m_originalPath;
    HeaderSymbolButton *m_fullContext;
    HeaderSymbolButton *m_markdown;
    QWidget *m_picker;
    QList<HeaderSymbolButton *> m_modes;
    HeaderSymbolButton *m_close;
};
