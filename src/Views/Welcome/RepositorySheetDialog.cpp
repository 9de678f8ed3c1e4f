/*
 * Lays out a sheet as a column of header, field grid and button row, which subclasses fill with
 * rows and then steer by reporting errors and busy state. Cancel and the dialog's own ways of
 * being dismissed meet in reject(), where the busy flags can stop them before the overridable
 * cancelRequested() runs. Colours are applied in a separate pass, at construction, after an added
 * row and from the theme observer.
 */
#include "Views/Welcome/RepositorySheetDialog.h"

#include "Models/ColorScheme.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TInlineBanner.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

RepositorySheetDialog::RepositorySheetDialog(const QString &title, const QString &subtitle,
                                             const QString &confirmTitle, QWidget *parent)
    : QDialog(parent), m_title(plainLabel(title, designFont(15, u"semibold"_s), this)),
      m_subtitle(plainLabel(subtitle, designFont(13), this)), m_fields(new QGridLayout),
      m_column(new QVBoxLayout(this)), m_spinner(new TSpinner(this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_confirm(new TButton(confirmTitle, TButtonKind::primary, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);

    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);
    // As wide as the sheet is meant to be; as high as its content, growing with the banner.
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    // In a vertical column a strut sets a minimum width: 500 - 40 = 460 px of content, plus the 20
    // px margins on both sides.
    m_column->addStrut(sheetWidth - 40);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);
    m_column->addLayout(header);

    m_fields->setVerticalSpacing(10);
    m_fields->setColumnStretch(1, 1);
    m_column->addLayout(m_fields);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_spinner);
    buttons->addSpacing(8);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    m_spinner->hide();
    m_column->addLayout(buttons);

    // Return presses the confirming button, and only while it is enabled; Escape is reject().
    m_cancel->setAutoDefault(false);
    m_confirm->setAutoDefault(false);
    m_confirm->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &RepositorySheetDialog::reject);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

// Wraps the field in a row layout so that both overloads share one path.
void RepositorySheetDialog::addFieldRow(const QString &label, QWidget *field)
{
    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(field);
    addFieldRow(label, fields);
}

void RepositorySheetDialog::addFieldRow(const QString &label, QHBoxLayout *fields)
{
    // rowCount() lies past the rows in use, so rows appear in the order they are added.
    const int row = m_fields->rowCount();
    QLabel *title = plainLabel(label, designFont(13), this);
    m_labels.append(title);
    m_fields->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_fields->addLayout(fields, row, 1);
    // The first widget of the row becomes the label's buddy, so the row has to be filled before it
    // is passed in. For a path field followed by a button, that is the field.
    if (fields->count() > 0)
        title->setBuddy(fields->itemAt(0)->widget());
    // The constructor's pass over the labels ran before this one existed.
    applyTheme();
}

void RepositorySheetDialog::showError(const std::optional<QString> &message)
{
    if (!message) {
        // The pointer is cleared so that the next error makes a new banner. While one is shown,
        // further errors only change its title.
        delete m_banner;
        m_banner = nullptr;
        return;
    }
    if (!m_banner) {
        m_banner = new TInlineBanner(TBannerKind::error, *message, std::nullopt, this);
        // Between the fields and the buttons.
        m_column->insertWidget(m_column->count() - 1, m_banner);
    } else {
        m_banner->setTitle(*message);
    }
}

void RepositorySheetDialog::setBusy(bool busy, bool cancellable)
{
    // The flags are kept as well as the button's state, because Escape and the close button reach
    // reject() without going through Cancel.
    m_busy = busy;
    m_cancellableWhileBusy = cancellable;
    m_cancel->setEnabled(!busy || cancellable);
}

// Overrides the dialog's single way out on dismissal. Returning early leaves the sheet open, and
// the subclass hears nothing of the attempt.
void RepositorySheetDialog::reject()
{
    if (m_busy && !m_cancellableWhileBusy)
        return;
    cancelRequested();
}

// The base class is named because a plain reject() would come back here without end.
void RepositorySheetDialog::cancelRequested() { QDialog::reject(); }

void RepositorySheetDialog::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_subtitle, tokens.fg2);
    for (QLabel *label : std::as_const(m_labels))
        setTextColor(label, tokens.fg2);
    m_spinner->setColor(tokens.accent);
    update();
}
