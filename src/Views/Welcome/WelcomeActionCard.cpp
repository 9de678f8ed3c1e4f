/*
 * Builds and paints a fixed-size card button whose look depends on the theme and on one flag,
 * m_highlighted. The flag selects the symbol colour, the border colour and the border width, so
 * setHighlighted() goes through applyTheme(), which recolours the children and asks for a repaint.
 * The card does not highlight itself when the pointer arrives: it emits entered(), and its owner
 * decides which card gets the flag.
 */
#include "Views/Welcome/WelcomeActionCard.h"

#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int kPadding = 14;
constexpr int kSubtitleLines = 3;


} // namespace

WelcomeActionCard::WelcomeActionCard(const QString &identifier, const QString &symbol, const QString &title,
                                     const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_identifier(identifier)
{
    setObjectName(u"welcome.card."_s + identifier);
    setFixedSize(180, 130);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // The button's own text is not painted here; m_title shows the title.
    setText(title);

    m_symbol = new TSymbol(symbol, 20, this);
    m_symbol->setFixedSize(22, 22);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ThemePainting::designFont(15, u"medium"_s));
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(ThemePainting::designFont(11));
    m_subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines at most: a longer text is cut at a line's end, the card keeps its size.
    m_subtitle->setMaximumHeight(QFontMetrics(m_subtitle->font()).lineSpacing() * kSubtitleLines);
    // Mouse events over the children go to the card, which makes its whole surface one click
    // target with one cursor.
    for (QWidget *child : std::initializer_list<QWidget *>{m_symbol, m_title, m_subtitle})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    column->addWidget(m_symbol, 0, Qt::AlignLeft);
    column->addWidget(m_title);
    column->addStretch(1);
    column->addWidget(m_subtitle);

    // A theme change takes the same path as the first colouring below, which needs the three
    // children to exist.
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void WelcomeActionCard::setHighlighted(bool highlighted)
{
    // The owner sets the flag on its whole set of cards at each change, so an unchanged card skips
    // the recolouring and repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    applyTheme();
}

QColor WelcomeActionCard::symbolColor() const
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    return m_highlighted ? tokens.accent : tokens.fg3;
}

QColor WelcomeActionCard::borderColor() const
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    return m_highlighted ? tokens.accent : tokens.stroke;
}

void WelcomeActionCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT entered();
}

void WelcomeActionCard::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    m_symbol->setColor(symbolColor());
    setTextColor(m_title, tokens.fg);
    setTextColor(m_subtitle, tokens.fg3);
    update();
}

// Paints just the panel and its border, without the base class. The symbol and labels are child
// widgets and draw themselves on top.
void WelcomeActionCard::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePainting::withOpacity(tokens.panel, 0.6));
    painter.drawRoundedRect(card, 10, 10);
    ThemePainting::strokeInside(painter, card, 10, borderColor(), borderWidth());
}
