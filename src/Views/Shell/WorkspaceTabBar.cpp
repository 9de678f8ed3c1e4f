/*
 * Keeps a row of tab items in step with the model. Each change of the open tabs or of the active
 * tab runs rebuild(), which empties the layout, drops the items of closed tabs, reuses or makes an
 * item for each open one and lays out the row again. Items are kept by tab id in m_items, so a
 * surviving tab keeps its hover state and running animation. Clicks only call the model, and the
 * row changes when the model signals back.
 */
#include "Views/Shell/WorkspaceTabBar.h"

#include "Services/DesktopSettingsProtocol.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Shell/TabBarStyle.h"
#include "Views/Shell/WorkspaceTabItem.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int openSymbolSize = 14;
constexpr int openButtonPadding = 10;

// The short vertical line between two tabs.
class TabSeparator : public QWidget
{
public:
    explicit TabSeparator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"tab.separator"_s);
        setFixedSize(1, WorkspaceTabBar::separatorHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), TabBarStyle::tabSeparator(ThemePainting::tokensOf(this)));
    }
};

// A symbol with no border or background; the padding around it is clickable too.
class OpenRepositoryButton : public QAbstractButton
{
public:
    OpenRepositoryButton(int height, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(u"tab.open"_s);
        setFocusPolicy(Qt::NoFocus);
        // The symbol and its padding on both sides make the button 14 + 2 * 10 = 34 pixels wide.
        setFixedSize(openSymbolSize + 2 * openButtonPadding, height);
        setToolTip(localized(u"Open Repository"_s));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(openButtonPadding, (height() - openSymbolSize) / 2.0, openSymbolSize, openSymbolSize);
        Symbols::paint(painter, square, u"folder.fill.badge.plus"_s,
                       TabBarStyle::secondaryLabel(ThemePainting::tokensOf(this)));
    }
};

} // namespace

WorkspaceTabBar::WorkspaceTabBar(AppViewModel *model, int tabHeight, DesktopSettingsProtocol *desktop, QWidget *parent)
    : QWidget(parent), m_model(model), m_desktop(desktop), m_tabHeight(tabHeight), m_row(new QHBoxLayout(this)),
      m_openButton(new OpenRepositoryButton(tabHeight, this))
{
    setObjectName(u"tab.bar"_s);
    // The bottom pixel is the line under the bar.
    m_row->setContentsMargins(inset, inset, inset, 1);
    m_row->setSpacing(0);
    // Top inset, tab and the line at the bottom: a tab height of 33 gives a bar of 4 + 33 + 1 = 38
    // pixels.
    setFixedHeight(inset + tabHeight + 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_openButton, &QAbstractButton::clicked, this, [this] {
        // m_model becomes null when the model is destroyed, and the click then does nothing.
        if (m_model)
            m_model->showOpenPanel();
    });
    // The tabs, the separators and the open button paint from the tokens too, and repaint with the bar.
    new ThemeObserver(this, [this] {
        for (QWidget *widget : findChildren<QWidget *>())
            widget->update();
        update();
    });
    // One action in the model may send both signals; a second rebuild just arrives at the same
    // row, as each starts from an empty layout.
    connect(model, &AppViewModel::openTabsChanged, this, &WorkspaceTabBar::rebuild);
    connect(model, &AppViewModel::activeTabIDChanged, this, &WorkspaceTabBar::rebuild);
    rebuild();
}

bool WorkspaceTabBar::reducesMotion() const
{
    // Without desktop settings this is false and the tabs animate. The close buttons ask at every
    // change of their look, so a changed setting counts without a rebuild.
    return m_desktop && m_desktop->animationsEnabled() == false;
}

QList<QWidget *> WorkspaceTabBar::rowWidgets() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_row->count(); ++i) {
        // The stretch at the end of the row is a layout item without a widget and is left out.
        if (QWidget *widget = m_row->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

void WorkspaceTabBar::rebuild()
{
    // This deletes the layout's items, not the widgets they place; tabs and open button stay
    // children of the bar and are added again below.
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    // Separators hold no state, so they are made anew each time. They must already be out of the
    // layout here.
    qDeleteAll(m_separators);
    m_separators.clear();
    if (!m_model)
        return;

    const QList<WorkspaceTabState *> &tabs = m_model->openTabs();
    const std::optional<QUuid> active = m_model->activeTabID();
    QList<QUuid> ids;
    for (const WorkspaceTabState *tab : tabs)
        ids.append(tab->id());
    // An item of a closed tab is hidden at once, because it remains a child of the bar until the
    // event loop deletes it. erase() returns the next position, so the loop advances only for
    // items that stay.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        // The click that closed the tab may still be running inside this item.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_items.erase(it);
    }

    for (WorkspaceTabState *tab : tabs) {
        WorkspaceTabItem *item = m_items.value(tab->id());
        if (!item) {
            item = new WorkspaceTabItem(tab, m_tabHeight, [this] { return reducesMotion(); }, this);
            // Selecting needs the tab's repository and therefore the living state, which is held
            // weakly. Closing needs only the id, which is copied.
            const QPointer<WorkspaceTabState> target(tab);
            const QUuid id = tab->id();
            item->setOnSelect([this, target] {
                if (m_model && target)
                    m_model->switchRepository(target->repo());
            });
            item->setOnClose([this, id] {
                if (m_model)
                    m_model->closeTab(id);
            });
            m_items.insert(tab->id(), item);
        }
        // An empty active id equals no tab's id, so with no active tab every item is inactive.
        item->setActive(active == tab->id());
        // Each tab has the same stretch factor as the blank space at the end: three tabs share
        // about three quarters of the free width, as far as their minimum widths allow.
        m_row->addWidget(item, 1);
        if (TabBarStyle::separatorFollows(ids, tab->id(), active)) {
            auto *separator = new TabSeparator(this);
            m_separators.append(separator);
            m_row->addWidget(separator, 0, Qt::AlignVCenter);
        }
    }
    m_row->addWidget(m_openButton);
    m_row->addStretch(1);
    // Placed before shown: a new tab shown where it was made would pass under the pointer and
    // take the hover from its neighbour.
    m_row->activate();
    // A child made after its parent was shown stays hidden until it is shown itself.
    for (QWidget *widget : rowWidgets())
        widget->show();
}

void WorkspaceTabBar::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    // The strip darkens the theme's window, not whatever the desktop's palette puts under it.
    painter.fillRect(rect(), TabBarStyle::windowBackground(tokens));
    // The shade leaves out the bottom row: in a bar 38 pixels high it covers rows 0 to 36, and the
    // line takes row 37.
    painter.fillRect(QRect(0, 0, width(), height() - 1), QColor::fromRgbF(0, 0, 0, 0.25));
    painter.fillRect(QRect(0, height() - 1, width(), 1), TabBarStyle::separatorLine(tokens));
}
