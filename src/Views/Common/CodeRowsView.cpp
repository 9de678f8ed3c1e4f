#include "Views/Common/CodeRowsView.h"

#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <algorithm>

CodeRowsView::CodeRowsView(ThemeEngine *engine, QWidget *parent)
    : QListView(parent), m_engine(engine), m_highlighter(engine)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Fixed);
    setUniformItemSizes(false);
    // A long file is laid out a batch at a time between events, so its first screen is not
    // held up by the rest.
    setLayoutMode(QListView::Batched);
    setBatchSize(256);
    setSpacing(0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);

    new ThemeObserver(this, engine, [this] { viewport()->update(); });
    if (engine) {
        connect(engine, &ThemeEngine::currentThemeChanged, this, &CodeRowsView::themeFontsChanged);
        connect(engine, &ThemeEngine::fontsChanged, this, &CodeRowsView::themeFontsChanged);
    }
}

const ThemeTokens &CodeRowsView::themeTokens() const
{
    return ThemePainting::tokensFor(m_engine, this);
}

int CodeRowsView::rowWidth() const { return qMax(1, viewport()->width()); }

QString CodeRowsView::selectedText() const
{
    if (!selectionModel() || !model())
        return {};
    QModelIndexList selected = selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList texts;
    texts.reserve(selected.size());
    for (const QModelIndex &index : std::as_const(selected)) {
        const QVariant text = index.data(CopyTextRole);
        if (text.isValid())
            texts.append(text.toString());
    }
    return texts.join(u'\n');
}

void CodeRowsView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void CodeRowsView::themeFontsChanged()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void CodeRowsView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CodeRowsView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(localized(QStringLiteral("Copy")), this, &CodeRowsView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    menu.exec(event->globalPos());
}

void CodeRowsView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), themeTokens().window);
    }
    QListView::paintEvent(event);
}

void CodeRowsView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows wrap at the width: a new width means new heights.
    if (viewport()->width() != m_laidOutWidth) {
        m_laidOutWidth = viewport()->width();
        scheduleDelayedItemsLayout();
    }
}
