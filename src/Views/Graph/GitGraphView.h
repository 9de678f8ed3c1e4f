#pragma once

#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/RepoGraphPaneViewModel.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QTableView>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class GraphColumns;
class GraphRowsModel;
class QMenu;

// The history of a tab as a six-column table: lanes, ref pills, message, author, short hash and
// date. It follows the graph pane model's selected hash (selecting and scrolling to its row) and
// writes the user's choice back, dims rows outside the highlighted hashes and offers the commit
// actions on a right-click. Rows are painted by delegates, in the tokens of the table's window: no
// widget per row. Only a new selection scrolls: rows rebuilt under the same selection keep the
// rows the user was looking at (the top when the user was at the top), and a table built again
// for its tab opens where the last one was left.
class GitGraphView final : public QTableView
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;

    explicit GitGraphView(RepoGraphPaneViewModel *graph, QWidget *parent = nullptr);
    ~GitGraphView() override;

    GraphRowsModel *rowsModel() const { return m_rows; }
    GraphColumns *columns() const { return m_columns; }

    // Rows outside the set are dimmed (never the working-changes row); none dims nothing.
    void setHighlightedHashes(const std::optional<QSet<QString>> &hashes);

    // Called with the hash when the user selects a row, before the selection is written.
    void setOnUserSelect(std::function<void(const QString &)> callback) { m_onUserSelect = std::move(callback); }
    // Called with every context-menu action the table does not carry out itself.
    void setOnContextMenuAction(std::function<void(const GraphContextMenuAction &)> callback)
    {
        m_onContextMenuAction = std::move(callback);
    }
    // The key shown beside "Search Git History…"; the table only shows it, the application's
    // action owns it.
    void setSearchShortcut(const QKeySequence &shortcut) { m_searchShortcut = shortcut; }

    // The context menu of a row, built anew: none for the working-changes row or a row that is
    // not there.
    std::unique_ptr<QMenu> contextMenuForRow(int row);

    // Sizes the author, hash and date columns to their widest text (and title) and the lanes to
    // the widest row (at most the usual width), so the message column takes the rest. Where the
    // table is too narrow for all of that, long author names, then the lanes, then the pills, then
    // the rest of the author column give way before the message keeps less than `messageRoom()`.
    // A column the user has resized keeps the user's width and never gives way; the message is
    // never narrower than its least width, the table scrolls sideways instead.
    void fitTextColumns();

    // The width in which a column's title shows whole; no column is narrower.
    int titleWidth(int column) const;
    // The room the message column keeps while other columns can give way: about 30 characters.
    int messageRoom() const;

    // Fires when a shown relative date would next read differently ("33 sec. ago"); stopped
    // while the table is hidden or has no dated rows.
    const QTimer &dateTimer() const { return m_dateTimer; }

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setUpColumns();
    void layoutColumns();
    // The width a fitted column wants for its texts; the layout is left to the caller.
    void fitTextColumn(int column);
    void scheduleDateRefresh();
    void applySelectedHash();
    void selectionMoved();
    // Where the table is scrolled now, or the place still waiting for the first showing.
    RepoGraphPaneViewModel::TablePlace currentPlace() const;
    // Scrolls to the place, or keeps it for the first showing, before which nothing is laid out.
    void restorePlace(const RepoGraphPaneViewModel::TablePlace &place);
    // Hands the place to the graph model, for the next table of this tab.
    void rememberPlace();
    void perform(const GraphContextMenuAction &action);

    QPointer<RepoGraphPaneViewModel> m_graph;
    GraphRowsModel *m_rows;
    GraphColumns *m_columns = nullptr;
    std::function<void(const QString &)> m_onUserSelect;
    std::function<void(const GraphContextMenuAction &)> m_onContextMenuAction;
    QKeySequence m_searchShortcut{Qt::CTRL | Qt::Key_F};
    // True while the table's selection is set from the model, so it does not echo back.
    bool m_suppressSelectionEvents = false;
    std::optional<QString> m_lastAppliedHash;
    std::optional<RepoGraphPaneViewModel::TablePlace> m_placeBeforeReset;
    std::optional<RepoGraphPaneViewModel::TablePlace> m_pendingPlace;
    bool m_shown = false;
    // Set while the table sizes its own columns; a resize outside it is the user's.
    bool m_fittingColumns = false;
    QSet<int> m_userSizedColumns;
    // The widths the columns take when there is room: fitted to their content, or the user's.
    std::array<int, 6> m_wantedWidths{};
    QTimer m_dateTimer;
};
