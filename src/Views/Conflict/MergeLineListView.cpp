#include "Views/Conflict/MergeLineListView.h"

#include "Views/Common/RowCopy.h"
#include "Views/Conflict/MergeLineDelegate.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/DesignSystem/ThemeObserver.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QScrollBar>

MergeLineListView::MergeLineListView(MergeLineListModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new MergeLineDelegate(this))
{
    setModel(model);
    // A list whose rows are replaced lays itself out at once, after the view has taken the reset:
    // its scroll bar, the row at its top and a paint straight after the change all show the new
    // rows, instead of the old geometry until the view's deferred layout runs.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A hidden list is laid out when it is shown; doing it now as well would do it twice.
        if (isVisible())
            doItemsLayout();
    });
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks select and focus a panel; Tab does not stop in it.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    new ThemeObserver(this, [this] {
        applyTheme();
        // Row heights follow the font of the window's theme.
        doItemsLayout();
    });
    m_scroll = new QVariantAnimation(this);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    applyTheme();
}

namespace {

// A long list's layout has run in this turn of the event loop.
bool longLayoutThisTurn = false;

} // namespace

void MergeLineListView::doItemsLayout()
{
    // Laying out a million rows keeps the window busy for tens of milliseconds, and the editor
    // shows three such lists at once: each turn of the event loop lays out at most one, so the
    // window answers between them. Until its turn comes a list shows no rows.
    if (model() != nullptr && model()->rowCount() > longListRows) {
        if (longLayoutThisTurn) {
            if (!m_layoutWaiting) {
                m_layoutWaiting = true;
                QTimer::singleShot(0, this, [this] {
                    m_layoutWaiting = false;
                    doItemsLayout();
                });
            }
            return;
        }
        longLayoutThisTurn = true;
        QTimer::singleShot(0, [] { longLayoutThisTurn = false; });
    }
    QListView::doItemsLayout();
}

void MergeLineListView::setAccent(const QColor &accent, bool tintBackground)
{
    m_accent = accent;
    m_tintBackground = tintBackground;
    m_delegate->setAccentTint(accent);
    applyTheme();
}

void MergeLineListView::applyTheme()
{
    const QColor base = palette().color(QPalette::Window);
    QPalette palette = this->palette();
    QColor background = palette.color(QPalette::Base);
    if (m_tintBackground && m_accent.isValid()) {
        // The tint over the window, as an opaque colour the whole list area takes.
        const qreal a = 0.12;
        background = QColor::fromRgbF(float(m_accent.redF() * a + base.redF() * (1 - a)),
                                      float(m_accent.greenF() * a + base.greenF() * (1 - a)),
                                      float(m_accent.blueF() * a + base.blueF() * (1 - a)));
    }
    if (palette.color(QPalette::Base) != background) {
        palette.setColor(QPalette::Base, background);
        setPalette(palette);
    }
    viewport()->update();
}

void MergeLineListView::scrollRowToTop(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int from = bar->value();
    m_scroll->stop();
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
    const int to = bar->value();
    if (m_scrollDuration <= 0 || from == to)
        return;
    bar->setValue(from);
    m_scroll->setDuration(m_scrollDuration);
    m_scroll->setStartValue(from);
    m_scroll->setEndValue(to);
    m_scroll->start();
}

int MergeLineListView::firstVisibleRow() const
{
    return indexAt(QPoint(1, 1)).row();
}

QString MergeLineListView::selectedText() const { return RowCopy::selectedText(*this, Qt::DisplayRole); }

void MergeLineListView::keyPressEvent(QKeyEvent *event)
{
    if (!RowCopy::copyOnShortcut(*this, event, Qt::DisplayRole))
        QListView::keyPressEvent(event);
}

void MergeLineListView::contextMenuEvent(QContextMenuEvent *event) { RowCopy::openMenu(*this, event, Qt::DisplayRole); }
