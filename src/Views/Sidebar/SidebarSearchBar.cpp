/*
 * Lays out the sidebar's search controls in one row and binds them to a SidebarSearch, which holds
 * the query and both mode flags. Input travels one way: the field, the clear button and the
 * toggles call the search. Changes come back through searchQueryChanged and modesChanged, which
 * both end in syncFromSearch, so the widgets mirror the search. Colours follow a separate path,
 * applyTheme, run once on construction and again by the theme observer.
 */
#include "Views/Sidebar/SidebarSearchBar.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarSearch.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Sidebar/SearchModeToggle.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

SidebarSearchBar::SidebarSearchBar(SidebarSearch &search, QWidget *parent)
    : QWidget(parent), m_search(search), m_symbol(new TSymbol(u"magnifyingglass"_s, 11, this)),
      m_field(new QLineEdit(this)), m_clear(new QToolButton(this)),
      m_word(new SearchModeToggle(u"W"_s, this)), m_regex(new SearchModeToggle(u"RE"_s, this))
{
    setObjectName(u"sidebar-search-bar"_s);
    m_symbol->setFixedSize(12, 12);
    m_field->setObjectName(u"sidebar-search-field"_s);
    m_field->setFrame(false);
    m_field->setPlaceholderText(localized(u"Search branches, tags…"_s));
    m_field->setFont(textStyleFont(TextStyle::callout));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clear->setObjectName(u"sidebar-search-clear"_s);
    m_clear->setAutoRaise(true);
    // Without focus of its own, a click here leaves the caret in the field and typing can go on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAccessibleName(localized(u"Clear search"_s));
    m_clear->setToolTip(m_clear->accessibleName());
    m_clear->setFixedSize(16, 16);
    m_clear->setIconSize(QSize(11, 11));
    m_word->setObjectName(u"sidebar-search-word"_s);
    m_word->setToolTip(localized(u"Whole word match: query must appear as a complete word"_s));
    m_regex->setObjectName(u"sidebar-search-regex"_s);
    m_regex->setToolTip(localized(u"Regular expression: use patterns like feature/.* or ^main$"_s));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(m_symbol);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    row->addWidget(m_word);
    row->addWidget(m_regex);

    // textEdited fires for the user's typing but not for setText, so the write in syncFromSearch
    // does not come back here as a new query.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_search.setSearchQuery(text); });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search.clear(); });
    // The button's own check state follows the search, which may turn the other mode off.
    connect(m_word, &QAbstractButton::clicked, this, [this] { m_search.toggleWordMatch(); });
    connect(m_regex, &QAbstractButton::clicked, this, [this] { m_search.toggleRegexSearch(); });
    connect(&search, &SidebarSearch::searchQueryChanged, this, &SidebarSearchBar::syncFromSearch);
    connect(&search, &SidebarSearch::modesChanged, this, &SidebarSearchBar::syncFromSearch);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    // The search can already hold a query and modes when a bar is built for it, so the first state
    // is pulled instead of waiting for a signal.
    syncFromSearch();
}

void SidebarSearchBar::syncFromSearch()
{
    // setText moves the caret to the end. Skipping it when the texts agree keeps the caret in
    // place while the user types in the middle of the query.
    if (m_field->text() != m_search.searchQuery())
        m_field->setText(m_search.searchQuery());
    m_clear->setVisible(!m_search.searchQuery().isEmpty());
    // setChecked does not emit clicked, so these two lines cannot toggle the search again.
    m_word->setChecked(m_search.isWordMatch());
    m_regex->setChecked(m_search.isRegexSearch());
    m_word->update();
    m_regex->update();
}

void SidebarSearchBar::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    m_symbol->setColor(tokens.fg3);
    m_clear->setIcon(Symbols::icon(u"xmark.circle.fill"_s, tokens.fg3, 11));
    QPalette palette = m_field->palette();
    // A transparent base lets the rounded background from paintEvent show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, tokens.fg);
    palette.setColor(QPalette::PlaceholderText, tokens.fg3);
    m_field->setPalette(palette);
    update();
}

void SidebarSearchBar::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePainting::withOpacity(tokens.fg, 0.04));
    // The half-pixel inset keeps the smoothed edge inside the widget: a bar of 200 by 28 gets a
    // shape of 199 by 27.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
