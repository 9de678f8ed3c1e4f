/*
 * Shows a load failure as a centred column: symbol, fixed title, message and retry button. The
 * owner supplies the message through setErrorText and answers retryClicked; the view itself starts
 * no load and leaves its text in place until it is given another. Colours are set apart from the
 * layout, in applyColors, so a theme change can run them again.
 */
#include "Views/Diff/DiffLoadErrorView.h"
#include "Views/DesignSystem/ThemePainting.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

DiffLoadErrorView::DiffLoadErrorView(QWidget *parent)
    : QWidget(parent), m_symbol(new TSymbol(u"exclamationmark.triangle"_s, 24, this)),
      m_title(new QLabel(localized(u"Failed to load diff"_s), this)), m_text(new QLabel(this)),
      m_retry(new TButton(localized(u"Retry"_s), TButtonKind::primary, this))
{
    setObjectName(u"diff-pane.error"_s);
    m_symbol->setObjectName(u"diff-pane.error.symbol"_s);
    m_title->setObjectName(u"diff-pane.error.title"_s);
    m_text->setObjectName(u"diff-pane.error.text"_s);
    m_retry->setObjectName(u"diff-pane.error.retry"_s);
    m_title->setFont(textStyleFont(TextStyle::headline));
    m_title->setAlignment(Qt::AlignHCenter);
    m_text->setFont(textStyleFont(TextStyle::callout));
    // A label guesses its format by default, so a message with angle brackets in it could be taken
    // for markup and lose text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setContentsMargins(32, 0, 32, 0);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which centres the column
    // vertically.
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The click is passed on as a signal, since loading is the owner's work.
    connect(m_retry, &QPushButton::clicked, this, &DiffLoadErrorView::retryClicked);
    // The observer is a child of the view and so goes away with it; applyColors serves both its
    // callback and the first colouring.
    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
}

void DiffLoadErrorView::setErrorText(const QString &text) { m_text->setText(text); }

QString DiffLoadErrorView::errorText() const { return m_text->text(); }

void DiffLoadErrorView::applyColors()
{
    // Taken from this view's palette, so the symbol and the message get the same secondary colour.
    m_symbol->setColor(foregroundStyle(palette(), ForegroundLevel::secondary));
    setTextColor(m_title, foregroundStyle(palette(), ForegroundLevel::primary));
    setTextColor(m_text, foregroundStyle(palette(), ForegroundLevel::secondary));
}
