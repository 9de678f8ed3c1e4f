/*
 * Lays out the welcome page as one centred column and paints the tiled background behind it.
 * Entering a card moves the highlight through setFocusedCard(), and clicking one goes through
 * runCard(), which opens the app's panel or calls a callback from WelcomeSheets. The first key cap
 * and the first hint word form a pair that showKeyHints() fills or hides together whenever the
 * bindings change. Colours are not set while the widgets are built but in applyTheme(), which runs
 * at the end of the constructor and on theme changes.
 */
#include "Views/Welcome/WelcomeDetailView.h"

#include "Models/ThemeFont.h"
#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppViewModel.h"
#include "Views/DesignSystem/TEmptyState.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Welcome/TileGrid.h"
#include "Views/Welcome/WelcomeActionCard.h"
#include "Views/Welcome/WelcomeKeyCap.h"
#include "Views/Welcome/WelcomeKeyHint.h"

#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr qreal kTileOpacity = 0.18;

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}


QFont monospaced10() { return ThemePainting::designFont(10, {}, u"monospaced"_s); }

} // namespace

QPixmap WelcomeDetailView::tileImage()
{
    // Loaded on the first call and shared by later ones. A QPixmap needs a running
    // QGuiApplication, so this must not be called during static initialisation.
    static const QPixmap tile(u":/images/tile_tiny_v4.png"_s);
    return tile;
}

WelcomeDetailView::WelcomeDetailView(AppViewModel &app, WelcomeSheets sheets, QWidget *parent)
    : QWidget(parent), m_app(&app), m_sheets(std::move(sheets)), m_tile(tileImage()),
      m_focusedCard(u"open"_s)
{
    setObjectName(u"WelcomeDetailView"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(22);
    column->addStretch(1);

    auto *tagline = new QHBoxLayout;
    tagline->setSpacing(12);
    m_tagline = plainLabel(localized(u"Tovik · A BRANCH, HELD GENTLY"_s), monospaced10(), this);
    QFont taglineFont = m_tagline->font();
    taglineFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_tagline->setFont(taglineFont);
    m_tagline->setObjectName(u"welcome.tagline"_s);
    // Two thin lines flank the tagline. Each grows with the window between 24 and 90 pixels, and
    // the outer stretches take the rest, which keeps the group centred. They are plain widgets
    // filled with their Window colour, which applyTheme() sets.
    for (int i = 0; i < 2; ++i) {
        auto *rule = new QWidget(this);
        rule->setFixedHeight(1);
        rule->setMaximumWidth(90);
        rule->setMinimumWidth(24);
        rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rule->setAutoFillBackground(true);
        rule->setBackgroundRole(QPalette::Window);
        m_rules.append(rule);
    }
    tagline->addStretch(1);
    tagline->addWidget(m_rules[0], 1, Qt::AlignVCenter);
    tagline->addWidget(m_tagline, 0, Qt::AlignVCenter);
    tagline->addWidget(m_rules[1], 1, Qt::AlignVCenter);
    tagline->addStretch(1);
    column->addLayout(tagline);

    QFont titleFont = TEmptyState::headingFont();
    titleFont.setPointSizeF(fontSizeFromPoints(96));
    titleFont.setWeight(QFont::Normal);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    m_title = plainLabel(u"Tovik"_s, titleFont, this);
    m_title->setObjectName(u"welcome.title"_s);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    m_subtitle = plainLabel(
        localized(u"A quiet, archive-grade Git client. Graph first, merges second, noise never."_s),
        ThemePainting::designFont(13), this);
    m_subtitle->setObjectName(u"welcome.subtitle"_s);
    m_subtitle->setWordWrap(true);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    // Wrapped at its full width; a word-wrapped label in a centred slot gets no height of its own.
    m_subtitle->setFixedWidth(380);
    m_subtitle->setMinimumHeight(m_subtitle->heightForWidth(380));
    column->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    struct CardText
    {
        QString identifier, symbol, title, subtitle;
    };
    const QList<CardText> cardTexts{
        {u"open"_s, u"arrow.right"_s, localized(u"Open a Repository"_s),
         localized(u"point Tovik at a folder already under Git"_s)},
        {u"clone"_s, u"plus"_s, localized(u"Clone"_s), localized(u"from origin, GitHub, GitLab, or any SSH URL"_s)},
        {u"init"_s, u"doc"_s, localized(u"Initialize"_s), localized(u"start a new repo from an empty folder"_s)},
    };
    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    cards->setContentsMargins(0, 4, 0, 0);
    cards->addStretch(1);
    for (const CardText &text : cardTexts) {
        auto *card = new WelcomeActionCard(text.identifier, text.symbol, text.title, text.subtitle, this);
        m_cards.append(card);
        cards->addWidget(card);
        // The lambdas keep their own copy of the identifier, because cardTexts is gone once the
        // constructor returns.
        const QString identifier = text.identifier;
        // Nothing clears the highlight when the pointer leaves, so the last card entered keeps it.
        connect(card, &WelcomeActionCard::entered, this, [this, identifier] { setFocusedCard(identifier); });
        connect(card, &QAbstractButton::clicked, this, [this, identifier] { runCard(identifier); });
    }
    cards->addStretch(1);
    column->addLayout(cards);

    // Text only: this view binds no key. A hint shows a key only when pressing it does what its
    // word says; opening is the one action here with a shortcut (Open Repository…), so new and
    // clone, which have none, get no hint.
    auto *hints = new QHBoxLayout;
    hints->setSpacing(8);
    hints->setContentsMargins(0, 4, 0, 0);
    hints->addStretch(1);
    auto *cap = new WelcomeKeyCap(QString(), this);
    cap->setObjectName(u"welcome.hint.open"_s);
    m_keyCaps.append(cap);
    hints->addWidget(cap, 0, Qt::AlignVCenter);
    QLabel *openWord = plainLabel(localized(u"open"_s), monospaced10(), this);
    // Order matters: showKeyHints() takes index 0 of m_hintWords as the word that belongs to the
    // key cap at index 0. The drag hint comes second and stays visible.
    m_hintWords.append(openWord);
    hints->addWidget(openWord, 0, Qt::AlignVCenter);
    m_hintDot = plainLabel(u"·"_s, monospaced10(), this);
    hints->addWidget(m_hintDot, 0, Qt::AlignVCenter);
    QLabel *drag = plainLabel(localized(u"or drag a folder anywhere in this window"_s), monospaced10(), this);
    m_hintWords.append(drag);
    hints->addWidget(drag, 0, Qt::AlignVCenter);
    hints->addStretch(1);
    column->addLayout(hints);
    column->addStretch(1);

    // These calls need the cards, the key cap and the hint words in place, so they come after the
    // layout is built. No store is set yet, so the hint starts with the default binding.
    setFocusedCard(m_focusedCard);
    showKeyHints();
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void WelcomeDetailView::setKeyBindings(KeybindingStore *bindings)
{
    // Without this, a replaced store would go on triggering updates, and setting the same store
    // twice would connect it twice. m_bindings is a QPointer, so a store that has been destroyed
    // reads as null here.
    if (m_bindings)
        disconnect(m_bindings, nullptr, this, nullptr);
    m_bindings = bindings;
    if (bindings)
        connect(bindings, &KeybindingStore::bindingsChanged, this, &WelcomeDetailView::showKeyHints);
    showKeyHints();
}

// Reads the binding afresh on each call, so it serves for the first display, a change of store and
// a change of bindings alike.
void WelcomeDetailView::showKeyHints()
{
    const QString key = welcomeOpenKeyHint(m_bindings);
    m_keyCaps[0]->setText(key);
    // An unbound command has no key to show, and its word alone would stand for nothing.
    m_keyCaps[0]->setHidden(key.isEmpty());
    m_hintWords[0]->setHidden(key.isEmpty());
}

// Gives null for an identifier that no card has, so callers must check the result.
WelcomeActionCard *WelcomeDetailView::card(const QString &identifier) const
{
    for (WelcomeActionCard *card : m_cards) {
        if (card->identifier() == identifier)
            return card;
    }
    return nullptr;
}

void WelcomeDetailView::setTileImage(const QPixmap &tile)
{
    m_tile = tile;
    update();
}

// Passes over the whole list, so the old card loses the highlight in the same step as the new one
// gains it. An identifier that no card has leaves none highlighted.
void WelcomeDetailView::setFocusedCard(const QString &identifier)
{
    m_focusedCard = identifier;
    for (WelcomeActionCard *card : std::as_const(m_cards))
        card->setHighlighted(card->identifier() == identifier);
}

// The action is logged and counted before it runs, even when its callback is missing and nothing
// opens. An identifier other than "open" and "clone" ends in the last branch, so a fourth card
// needs a branch of its own before it.
void WelcomeDetailView::runCard(const QString &identifier)
{
    Log::ui().info("op=welcome.action action=%{public}s", identifier);
    sendUsageSignal(u"welcome.action"_s, {{u"action"_s, identifier}});
    if (identifier == u"open"_s) {
        if (m_app)
            m_app->showOpenPanel();
    } else if (identifier == u"clone"_s) {
        if (m_sheets.presentClone)
            m_sheets.presentClone(this);
    } else if (m_sheets.presentInit) {
        m_sheets.presentInit(this);
    }
}

void WelcomeDetailView::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    for (QWidget *rule : std::as_const(m_rules)) {
        // A changed copy is set back, so the other palette roles of the line keep their values.
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, tokens.stroke);
        rule->setPalette(palette);
    }
    setTextColor(m_tagline, tokens.accentText);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_subtitle, tokens.fg3);
    for (QLabel *word : std::as_const(m_hintWords))
        setTextColor(word, tokens.fg3);
    setTextColor(m_hintDot, ThemePainting::withOpacity(tokens.fg3, 0.5));
    update();
}

void WelcomeDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, such as a restored window, and is not
    // logged as a new showing.
    if (!event->spontaneous())
        Log::ui().info("op=welcome.shown");
}

void WelcomeDetailView::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.window);
    if (m_tile.isNull())
        return;
    // One pass over the grid; the tiles meet edge to edge from the top-left corner.
    const TileGrid grid = tileGrid(width(), height());
    // Set after the fill, so the window colour stays opaque and only the tiles are faint.
    painter.setOpacity(kTileOpacity);
    const QRectF tileRect(0, 0, welcomeTileSize, welcomeTileSize);
    // A view 900 wide gives 4 + 2 = 6 columns; what lies past the edge is clipped. The source is
    // the pixmap's full rect, so an image of another pixel size is scaled to the 225 tile.
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column)
            painter.drawPixmap(tileRect.translated(column * welcomeTileSize, row * welcomeTileSize), m_tile,
                               QRectF(m_tile.rect()));
    }
}
