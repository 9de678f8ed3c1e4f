#include "Views/Workspace/StashNameAlert.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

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

StashNameAlert::StashNameAlert(const QString &text, const QString &placeholder, QWidget *parent)
    : QDialog(parent),
      m_title(plainLabel(localized(u"Stash Changes"_s), designFont(13, u"semibold"_s), this)),
      m_message(plainLabel(localized(u"Enter a name for this stash, or leave empty for default"_s), designFont(11), this)),
      m_field(new TovikTextField(this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_stash(new TButton(localized(u"Stash"_s), TButtonKind::primary, this))
{
    setObjectName(u"git-toolbar.stash-alert"_s);
    setWindowTitle(localized(u"Stash Changes"_s));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(360);

    // The proposed name is a name, not an interface text: it is shown as it is.
    m_field->setPlaceholderText(placeholder);
    m_field->setText(text);
    m_message->setWordWrap(true);
    m_cancel->setAutoDefault(false);
    m_stash->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addWidget(m_stash, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addWidget(m_field);
    column->addSpacing(4);
    column->addLayout(buttons);

    connect(m_field, &QLineEdit::textEdited, this, &StashNameAlert::textEdited);
    // Return in the field is the default button's; Escape is QDialog's reject.
    connect(m_stash, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

void StashNameAlert::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_message, tokens.fg2);
    update();
}
