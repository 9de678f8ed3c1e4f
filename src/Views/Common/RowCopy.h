#pragma once

#include <QtCore/QString>

class QAbstractItemView;
class QContextMenuEvent;
class QKeyEvent;

// Rows of an item view copied whole: the selected rows' texts for one role, in row order, one per
// line (rows without that text are left out). Ctrl+C and a context menu's "Copy" put them on the
// clipboard.
namespace RowCopy {

QString selectedText(const QAbstractItemView &view, int role);
void copy(const QAbstractItemView &view, int role);
// Copies on Ctrl+C and takes the event; false for any other key.
bool copyOnShortcut(const QAbstractItemView &view, QKeyEvent *event, int role);
// Opens a menu with "Copy", enabled while rows are selected, and returns at once.
void openMenu(QAbstractItemView &view, QContextMenuEvent *event, int role);

} // namespace RowCopy
