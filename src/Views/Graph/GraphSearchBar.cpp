/*
 * Builds the search row above the commit graph and ties its widgets to the GraphSearch object of
 * the pane model, which holds the query, scope and matches. Typing, choosing a scope and pressing
 * the buttons call into that object; its change signals come back to refresh the field, the scope
 * box and the counter, so the bar keeps no search state of its own. The pane model is held by a
 * QPointer, and the slots that reach through it return early once it is gone. The widgets must all
 * exist before the first theming and match update, which therefore end the constructor.
 */
#include "Views/Graph/GraphSearchBar.h"

#include "Models/CommitSearchType.h"
#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Makes an icon-only button; its symbol is set later by applyTheme(), since the icon is coloured
// from the theme. With no text on the button, `label` serves both as tooltip and as the name read
// by assistive tools.
QToolButton *symbolButton(const QString &objectName, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the search field, so typing and Return go on working
    // there.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIconSize(QSize(12, 12));
    return button;
}

} // namespace

// Reads the current query and scope from `graph` straight away, so a bar made in the middle of a
// search starts out showing it. `graph` is used without a check here and must not be null.
GraphSearchBar::GraphSearchBar(RepoGraphPaneViewModel *graph, QWidget *parent) : QWidget(parent), m_graph(graph)
{
    setObjectName(u"graph.search-bar"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *rowWidget = new QWidget(this);
    rowWidget->setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);

    m_icon = new TSymbol(u"magnifyingglass"_s, 12, rowWidget);
    m_icon->setFixedSize(14, 14);
    m_field = new QLineEdit(rowWidget);
    m_field->setObjectName(u"graph.search-field"_s);
    m_field->setFrame(false);
    m_field->setPlaceholderText(localized(u"Search commits..."_s));
    m_field->setText(graph->search()->searchQuery());
    m_scope = new QComboBox(rowWidget);
    m_scope->setObjectName(u"graph.search-scope"_s);
    m_scope->setAccessibleName(localized(u"Scope"_s));
    m_scope->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_scope->setFocusPolicy(Qt::NoFocus);
    for (CommitSearchType type : allCommitSearchTypes())
        m_scope->addItem(localized(rawValue(type)), QVariant::fromValue(int(type)));
    // Items are added in the order of allCommitSearchTypes(), so a box index and a position in
    // that list mean the same; both handlers below depend on it.
    m_scope->setCurrentIndex(int(allCommitSearchTypes().indexOf(graph->search()->searchScope())));
    m_counter = new QLabel(rowWidget);
    m_counter->setObjectName(u"graph.search-counter"_s);
    m_previous = symbolButton(u"graph.search-previous"_s, localized(u"Previous match"_s), rowWidget);
    m_next = symbolButton(u"graph.search-next"_s, localized(u"Next match"_s), rowWidget);
    m_close = symbolButton(u"graph.search-close"_s, localized(u"Close search"_s), rowWidget);

    row->addWidget(m_icon);
    // The stretch factor gives the field all the width the other widgets leave over.
    row->addWidget(m_field, 1);
    row->addWidget(m_scope);
    row->addWidget(m_counter);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);
    column->addWidget(rowWidget);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    // A plain QWidget does not fill itself from its palette unless told to; without this the line
    // would not show.
    m_divider->setAutoFillBackground(true);
    // Its own role: an unset one follows the parent's, which may fill with another colour.
    m_divider->setBackgroundRole(QPalette::Window);
    column->addWidget(m_divider);

    // textEdited reports the user's edits and stays silent on setText(), so a query coming back
    // from the model is not sent to it again.
    connect(m_field, &QLineEdit::textEdited, graph->search(), &GraphSearch::setSearchQuery);
    connect(m_field, &QLineEdit::returnPressed, graph->search(), &GraphSearch::nextMatch);
    connect(graph->search(), &GraphSearch::searchQueryChanged, m_field, [this](const QString &query) {
        // Setting an equal text would still move the cursor to the end and drop the undo history,
        // which would disturb the user in mid-word as each edit echoes back.
        if (m_field->text() != query)
            m_field->setText(query);
    });
    // activated fires on a user's choice and not on setCurrentIndex(), so the handler below that
    // follows the model causes no loop. The connection also ends with `graph`, its context object.
    connect(m_scope, &QComboBox::activated, graph, [this](int index) {
        if (m_graph && index >= 0 && index < allCommitSearchTypes().size())
            m_graph->search()->setSearchScope(allCommitSearchTypes().at(index));
    });
    connect(graph->search(), &GraphSearch::searchScopeChanged, m_scope, [this](CommitSearchType scope) {
        m_scope->setCurrentIndex(int(allCommitSearchTypes().indexOf(scope)));
    });
    connect(m_previous, &QToolButton::clicked, graph->search(), &GraphSearch::previousMatch);
    connect(m_next, &QToolButton::clicked, graph->search(), &GraphSearch::nextMatch);
    connect(m_close, &QToolButton::clicked, this, &GraphSearchBar::close);
    connect(graph->search(), &GraphSearch::matchingHashesOrderedChanged, this, &GraphSearchBar::updateMatches);
    connect(graph->search(), &GraphSearch::currentMatchIndexChanged, this, &GraphSearchBar::updateMatches);
    connect(graph->search(), &GraphSearch::searchFoundNothingChanged, this, &GraphSearchBar::updateMatches);
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateMatches();
}

// Visibility is read after the toggle: the query is cleared when the toggle has hidden the search,
// and kept if it turned out to show it.
void GraphSearchBar::close()
{
    if (!m_graph)
        return;
    m_graph->search()->toggleSearch();
    if (!m_graph->search()->isSearchVisible())
        m_graph->search()->clearSearch();
}

// Runs for changes of the matches, of the current index and of the found-nothing flag, and reads
// all three afresh, so the order in which the signals arrive does not matter in the end. With no
// matches and no failed search the counter is hidden and its old text left in place.
void GraphSearchBar::updateMatches()
{
    if (!m_graph)
        return;
    const qint64 count = m_graph->search()->matchingHashesOrdered().size();
    const bool nothing = m_graph->search()->searchFoundNothing();
    m_counter->setVisible(count > 0 || nothing);
    // The model counts from zero and the label from one: index 0 of 5 matches reads "1 of 5".
    if (count > 0)
        m_counter->setText(localizedFormat(u"%lld of %lld"_s, {qint64(m_graph->search()->currentMatchIndex()) + 1, count}));
    else if (nothing)
        m_counter->setText(localized(u"No results"_s));
    m_previous->setEnabled(count > 0);
    m_next->setEnabled(count > 0);
}

// Runs once at construction and again from the ThemeObserver. The icons are rendered in a fixed
// colour, so they have to be made anew here; a palette change alone would not recolour them.
void GraphSearchBar::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    m_field->setFont(ThemePainting::themeFont(this, &ThemeFonts::body));
    m_counter->setFont(ThemePainting::themeFont(this, &ThemeFonts::caption));
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(QPalette::WindowText, tokens.fg2);
    m_counter->setPalette(counterPalette);
    m_icon->setColor(tokens.fg2);
    m_previous->setIcon(Symbols::icon(u"chevron.up"_s, tokens.fg2, 12));
    m_next->setIcon(Symbols::icon(u"chevron.down"_s, tokens.fg2, 12));
    m_close->setIcon(Symbols::icon(u"xmark"_s, tokens.fg2, 12));
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, tokens.stroke);
    m_divider->setPalette(dividerPalette);
}

// The focus is taken at each show event, not just the first, so a bar that is hidden and shown
// again is ready for typing.
void GraphSearchBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}
