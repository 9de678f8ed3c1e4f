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

void openMenu(QAbstractItemView &view, QContextMenuEvent *event, int role)
{
    // Not exec(): its event loop lets a tab switch delete the view, and with it a menu the caller
    // still holds. This one is the view's child, deletes itself on close and acts only while the
    // view is there.
    auto *menu = new QMenu(&view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractItemView *target = &view;
    QAction *action = menu->addAction(localized(QStringLiteral("Copy")), target, [target, role] { copy(*target, role); });
    action->setShortcut(QKeySequence::Copy);
    action->setEnabled(view.selectionModel() && view.selectionModel()->hasSelection());
    menu->popup(event->globalPos());
}

} // namespace RowCopy
