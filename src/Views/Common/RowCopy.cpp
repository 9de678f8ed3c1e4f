#include "Views/Common/RowCopy.h"

#include "Services/LocalizationManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace RowCopy {

QString selectedText(const QAbstractItemView &view, int role)
{
    if (!view.selectionModel() || !view.model())
        return {};
    QModelIndexList selected = view.selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList texts;
    texts.reserve(selected.size());
    for (const QModelIndex &index : std::as_const(selected)) {
        const QVariant text = index.data(role);
        if (text.isValid())
            texts.append(text.toString());
    }
    return texts.join(u'\n');
}

void copy(const QAbstractItemView &view, int role)
{
    const QString text = selectedText(view, role);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

bool copyOnShortcut(const QAbstractItemView &view, QKeyEvent *event, int role)
{
    if (event != QKeySequence::Copy)
        return false;
    copy(view, role);
    event->accept();
    return true;
}

void execMenu(QAbstractItemView &view, QContextMenuEvent *event, int role)
{
    QMenu menu(&view);
    QAction *action = menu.addAction(localized(QStringLiteral("Copy")), &view, [&view, role] { copy(view, role); });
    action->setShortcut(QKeySequence::Copy);
    action->setEnabled(view.selectionModel() && view.selectionModel()->hasSelection());
    menu.exec(event->globalPos());
}

} // namespace RowCopy
