/*
 * Lays out a symbol beside a title and an optional second line, and paints a tinted box behind
 * them. The kind, title and subtitle held in the members are the source; applyTexts() copies them
 * to the labels and the accessible name, and applyTheme() derives the colours from the kind and
 * the tokens. A setter stores its value first and then runs the apply functions that depend on it.
 * The box keeps no colour of its own, as paintEvent() works it out on each repaint.
 */
#include "Views/DesignSystem/TInlineBanner.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

// Shared by the fill and the border, whose corners must match.
constexpr qreal kRadius = 6;


} // namespace

TInlineBanner::TInlineBanner(TBannerKind kind, const QString &title, const std::optional<QString> &subtitle,
                             QWidget *parent)
    : QWidget(parent), m_kind(kind), m_title(title), m_subtitle(subtitle),
      m_symbol(new TSymbol(symbolName(kind), 14, this)), m_titleLabel(new QLabel(this)),
      m_subtitleLabel(new QLabel(this))
{
    // A 16 × 16 frame one point down, so the symbol sits on the title's first line.
    m_symbol->setContentsMargins(0, 1, 0, 0);
    // The height is the frame's 16 plus the top margin of 1, so the margin takes nothing from the
    // symbol.
    m_symbol->setFixedSize(16, 17);

    for (QLabel *label : {m_titleLabel, m_subtitleLabel}) {
        // Plain text keeps QLabel from treating a caller's text as markup: a title containing
        // "<b>" shows those characters.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_titleLabel->setFont(designFont(13, u"semibold"_s));
    m_subtitleLabel->setFont(designFont(11.5, {}, u"monospaced"_s));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    // The stretch gives the texts all the width left beside the symbol, and the labels wrap within
    // it.
    row->addLayout(texts, 1);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTexts();
    applyTheme();
}

QList<TBannerKind> TInlineBanner::allKinds()
{
    return {TBannerKind::info, TBannerKind::warn, TBannerKind::error, TBannerKind::success};
}

QString TInlineBanner::symbolName(TBannerKind kind)
{
    switch (kind) {
    case TBannerKind::info:
        return u"info.circle"_s;
    case TBannerKind::warn:
        return u"exclamationmark.triangle"_s;
    case TBannerKind::error:
        return u"xmark.circle"_s;
    case TBannerKind::success:
        return u"checkmark.circle"_s;
    }
    // Each enumerator returns above; a value outside the enumeration gets an empty name.
    return {};
}

QColor TInlineBanner::toneColor(TBannerKind kind, const ThemeTokens &tokens)
{
    switch (kind) {
    case TBannerKind::info:
        return tokens.info;
    case TBannerKind::warn:
        return tokens.mod;
    case TBannerKind::error:
        return tokens.del;
    case TBannerKind::success:
        return tokens.add;
    }
    return tokens.fg;
}

QString TInlineBanner::spokenName(TBannerKind kind)
{
    switch (kind) {
    case TBannerKind::info:
        return u"Info"_s;
    case TBannerKind::warn:
        return u"Warning"_s;
    case TBannerKind::error:
        return u"Error"_s;
    case TBannerKind::success:
        return u"Success"_s;
    }
    return {};
}

// The kind is otherwise conveyed by symbol and colour alone, so its spoken name goes in front of
// the title. The subtitle is not part of the accessible name.
QString TInlineBanner::accessibleNameFor(TBannerKind kind, const QString &title)
{
    return localizedFormat(u"%@: %@"_s, {spokenName(kind), title});
}

// The kind decides the symbol, the spoken name and the tone, so all three are refreshed. Without
// applyTexts() a banner changed from warn to error would still be announced as "Warning".
void TInlineBanner::setKind(TBannerKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    m_symbol->setName(symbolName(kind));
    applyTexts();
    applyTheme();
}

void TInlineBanner::setTitle(const QString &title)
{
    m_title = title;
    applyTexts();
}

void TInlineBanner::setSubtitle(const std::optional<QString> &subtitle)
{
    m_subtitle = subtitle;
    applyTexts();
}

void TInlineBanner::applyTexts()
{
    m_titleLabel->setText(m_title);
    m_subtitleLabel->setText(m_subtitle.value_or(QString()));
    // Visibility depends on whether a subtitle is set, not on its length: an empty string keeps
    // the second line and its room, while no value hides the label and lets the layout close the
    // gap.
    m_subtitleLabel->setVisible(m_subtitle.has_value());
    setAccessibleName(accessibleNameFor(m_kind, m_title));
}

void TInlineBanner::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    const QColor tone = toneColor(m_kind, tokens);
    m_symbol->setColor(tone);
    setTextColor(m_titleLabel, tone);
    setTextColor(m_subtitleLabel, tokens.fg3);
    // The labels and the symbol were given their colours above; the box gets its new tone only
    // through a repaint.
    update();
}

void TInlineBanner::paintEvent(QPaintEvent *)
{
    const QColor tone = toneColor(m_kind, tokensOf(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The fill goes first so that the stronger border, at 0.35 against 0.08, is not tinted over.
    painter.fillPath(box, withOpacity(tone, 0.08));
    strokeInside(painter, rect(), kRadius, withOpacity(tone, 0.35), 1);
}
