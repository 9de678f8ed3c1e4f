/*
 * Builds a centred column of tile, heading, prose and an optional call to action. The constructor
 * creates everything once, and the texts are later read back from the labels, which hold the only
 * copy. Colours are kept apart in applyTheme(), which runs once at construction and is also handed
 * to the theme observer.
 */
#include "Views/DesignSystem/TEmptyState.h"

#include "Models/ThemeFont.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WrappingLabel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {


// The alignment set here centres the lines of text inside the label; centring the label itself in
// the column is left to the layout.
QLabel *centredLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new WrappingLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    return label;
}

} // namespace

TEmptyState::TEmptyState(const QString &heading, const QString &prose, QWidget *cta, QWidget *parent)
    : QWidget(parent), m_tile(new TSymbol(u"tray"_s, 22, this)),
      m_heading(centredLabel(heading, headingFont(), this)), m_prose(centredLabel(prose, designFont(12), this)),
      m_cta(cta)
{
    m_tile->setFixedSize(56, 56);
    m_prose->setMaximumWidth(proseMaximumWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(m_tile, 0, Qt::AlignHCenter);
    column->addWidget(m_heading, 0, Qt::AlignHCenter);
    column->addWidget(m_prose, 0, Qt::AlignHCenter);
    // Adding cta to the layout makes this widget its parent, so it is destroyed together with the
    // empty state.
    if (cta)
        column->addWidget(cta, 0, Qt::AlignHCenter);
    column->addStretch(1);

    setAccessibleName(accessibleNameFor(heading, prose));
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

QString TEmptyState::accessibleNameFor(const QString &heading, const QString &prose)
{
    return localizedFormat(u"%@. %@"_s, {heading, prose});
}

QFont TEmptyState::headingFont()
{
    QFont font;
    font.setFamilies({u"New York"_s, u"DejaVu Serif"_s, u"serif"_s});
    font.setStyleHint(QFont::Serif);
    // The size passes through fontSizeFromPoints() because this font is built by hand instead of
    // by designFont().
    font.setPointSizeF(fontSizeFromPoints(18));
    font.setWeight(QFont::Normal);
    return font;
}

QString TEmptyState::heading() const { return m_heading->text(); }

QString TEmptyState::prose() const { return m_prose->text(); }

void TEmptyState::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    m_tile->setTile(tokens.strokeSoft, 3);
    m_tile->setColor(tokens.fg3);
    setTextColor(m_heading, tokens.fg);
    setTextColor(m_prose, tokens.fg3);
}
