#pragma once

#include <QtWidgets/QListView>

class MergeLineDelegate;
class MergeLineListModel;
class QVariantAnimation;

// A painted list of merge lines: one row height for all, scrolled by pixels, on the side's accent
// colour at 12 % (or the plain base for the output). Lines are selected whole, with the mouse or
// the keyboard; Ctrl+C and "Copy" put their texts on the clipboard.
class MergeLineListView : public QListView
{
    Q_OBJECT

public:
    // Above this many rows a list waits for a turn of the event loop without another such
    // list's layout before it lays itself out.
    static constexpr int longListRows = 100'000;

    explicit MergeLineListView(MergeLineListModel *model, QWidget *parent = nullptr);

    MergeLineListModel *lineModel() const { return m_model; }
    MergeLineDelegate *delegate() const { return m_delegate; }
    void setAccent(const QColor &accent, bool tintBackground);
    // How long a scroll to a row takes; 0 jumps at once.
    void setScrollDuration(int milliseconds) { m_scrollDuration = milliseconds; }
    // Brings the row to the top, eased in and out over the scroll duration.
    void scrollRowToTop(int row);
    // The first row whose top is in view.
    int firstVisibleRow() const;
    // The selected lines' texts in line order, one per line.
    QString selectedText() const;

    void doItemsLayout() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyTheme();

    MergeLineListModel *m_model;
    MergeLineDelegate *m_delegate;
    QColor m_accent;
    bool m_tintBackground = false;
    int m_scrollDuration = 150;
    QVariantAnimation *m_scroll = nullptr;
    bool m_layoutWaiting = false;
};
