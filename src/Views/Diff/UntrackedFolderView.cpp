/*
 * Shows a list of entry names under a header with their count, and swaps the list for a centred
 * message when there are none. setEntries rebuilds the item model, the count and the visible page
 * together, and entries reads the names back from that model, so no second copy is kept. Label
 * colours are set by applyColors, while the background and the divider are painted in paintEvent.
 */
#include "Views/Diff/UntrackedFolderView.h"

#include "Services/LocalizationManager.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/DirectoryEntryDelegate.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {


// Plain text keeps Qt from reading markup into a label's content.
QLabel *plainLabel(const QString &text, TextStyle style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style));
    label->setObjectName(name);
    return label;
}

} // namespace

// m_header is declared first in the class, so it exists before the symbol and labels that take it
// as parent.
UntrackedFolderView::UntrackedFolderView(QWidget *parent)
    : QWidget(parent), m_header(new QWidget(this)),
      m_symbol(new TSymbol(u"folder"_s, 20, m_header)),
      m_title(plainLabel(localized(u"Untracked folder"_s), TextStyle::headline, u"untracked-folder.title"_s, m_header)),
      m_count(plainLabel(QString(), TextStyle::caption, u"untracked-folder.count"_s, m_header)),
      m_rows(new CodeRowsView(this)), m_model(new QStandardItemModel(this)),
      m_empty(plainLabel(localized(u"(empty directory)"_s), TextStyle::callout, u"untracked-folder.empty"_s, this))
{
    setObjectName(u"untracked-folder"_s);
    m_symbol->setObjectName(u"untracked-folder.symbol"_s);
    m_rows->setObjectName(u"untracked-folder.entries"_s);
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new DirectoryEntryDelegate(m_rows));
    m_empty->setAlignment(Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(8);
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    header->addLayout(texts);
    header->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The divider is painted in this gap.
    column->addSpacing(1);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_rows);
    m_stack->addWidget(m_empty);
    column->addLayout(m_stack, 1);

    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
    // Needs m_stack and both its pages in place; starts the view on the empty label with a count
    // of 0.
    setEntries({});
}

// Replaces the whole list, keeping the given order and any duplicates.
void UntrackedFolderView::setEntries(const QStringList &entries)
{
    m_model->clear();
    for (const QString &entry : entries) {
        auto *item = new QStandardItem(entry);
        item->setData(entry, CodeRowsView::CopyTextRole);
        item->setEditable(false);
        // The model takes ownership of the item, and the next clear() deletes it.
        m_model->appendRow(item);
    }
    m_count->setText(localizedFormat(u"%lld item(s); not yet tracked by git."_s, {qlonglong(entries.size())}));
    // The cast gives both branches of the conditional one pointer type.
    m_stack->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_rows);
}

QStringList UntrackedFolderView::entries() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row)
        texts.append(m_model->item(row)->text());
    return texts;
}

QWidget *UntrackedFolderView::currentView() const { return m_stack->currentWidget(); }

void UntrackedFolderView::applyColors()
{
    const QPalette &colours = palette();
    m_symbol->setColor(foregroundStyle(colours, ForegroundLevel::secondary));
    setTextColor(m_title, foregroundStyle(colours, ForegroundLevel::primary));
    setTextColor(m_count, foregroundStyle(colours, ForegroundLevel::secondary));
    setTextColor(m_empty, foregroundStyle(colours, ForegroundLevel::tertiary));
    // The labels repaint themselves; this repaints the background and divider, whose colours are
    // read in paintEvent.
    update();
}

void UntrackedFolderView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    painter.fillRect(event->rect(), tokens.window);
    // QRect::bottom() is the last row inside the header, so one more is the gap: a header at y 0
    // and 50 high has bottom 49, and the divider is at y 50.
    painter.fillRect(QRect(0, m_header->geometry().bottom() + 1, width(), 1), tokens.stroke);
}
