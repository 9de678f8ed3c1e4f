/*
 * Lays out a symbol, a title, a detail line and perhaps a button between two stretches that keep
 * them in the middle of the height. The constructor, the theme observer and setSymbolColor all go
 * through applyColors, so the chosen symbol colour and the theme's text colours are worked out in
 * one place.
 */
#include "Views/Diff/PreviewNotice.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace {

QLabel *centredLabel(const QString &text, TextStyle style, const QString &name, QWidget *parent)
{
    // As wide as the column, the text centred in it: a label placed at its own width may wrap its
    // last word there while the column measured it as one line.
    auto *label = new QLabel(text, parent);
    // Keeps characters such as < in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(textStyleFont(style));
    label->setObjectName(name);
    return label;
}

} // namespace

PreviewNotice::PreviewNotice(const QString &symbol, const QString &title, QWidget *parent)
    : QWidget(parent), m_symbol(new TSymbol(symbol, symbolSize, this)),
      m_title(centredLabel(title, TextStyle::headline, QStringLiteral("notice.title"), this)),
      m_detail(centredLabel(QString(), TextStyle::caption, QStringLiteral("notice.detail"), this))
{
    m_symbol->setObjectName(QStringLiteral("notice.symbol"));
    // There is no detail text yet; hidden, the label and its spacing take no room in the column.
    m_detail->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    column->addStretch(1);

    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
}

void PreviewNotice::setSymbolColor(std::optional<QColor> color)
{
    // Kept as a member so that the next theme change applies it again; an empty value brings back
    // the secondary text colour.
    m_symbolColor = color;
    applyColors();
}

void PreviewNotice::setTitle(const QString &title) { m_title->setText(title); }

void PreviewNotice::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

TButton *PreviewNotice::addButton(const QString &text, const QString &toolTip)
{
    // Later calls reuse the first button and change just its texts. Connections made to it earlier
    // stay, so a caller that connects after each call gets its slot run more than once per click.
    if (!m_button) {
        m_button = new TButton(text, TButtonKind::secondary, this);
        m_button->setObjectName(QStringLiteral("notice.button"));
        // The cast relies on the constructor's QVBoxLayout. That holds five items (stretch,
        // symbol, title, detail, stretch), so the button goes in at index 4.
        auto *column = static_cast<QVBoxLayout *>(layout());
        // Before the closing stretch.
        column->insertWidget(column->count() - 1, m_button, 0, Qt::AlignHCenter);
    }
    m_button->setText(text);
    m_button->setToolTip(toolTip);
    return m_button;
}

QString PreviewNotice::symbolName() const { return m_symbol->name(); }

QString PreviewNotice::title() const { return m_title->text(); }

QString PreviewNotice::detail() const { return m_detail->text(); }

void PreviewNotice::applyColors()
{
    const QPalette &colours = palette();
    m_symbol->setColor(m_symbolColor.value_or(foregroundStyle(colours, ForegroundLevel::secondary)));
    ThemePainting::setTextColor(m_title, foregroundStyle(colours, ForegroundLevel::secondary));
    ThemePainting::setTextColor(m_detail, foregroundStyle(colours, ForegroundLevel::tertiary));
}
