/*
 * Shows one question with a text field and passes the answer to the credential manager. Text runs
 * both ways: typing goes to setUserInput(), and the manager's changes come back through
 * followInput(), which also decides whether OK is enabled. A new question comes in through
 * followPrompt(), which works out whether it asks for a secret, resets the reveal state, updates
 * the field and fits the height. OK and Return go through submit(), Cancel and Escape through
 * reject(). Both tell the manager first and close the dialog themselves only if it is still there
 * and visible afterwards.
 */
#include "Views/Credentials/CredentialPromptView.h"

#include "Services/CredentialManager.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WrappingLabel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <array>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int symbolSize = 28;
constexpr int revealSymbolSize = 13;

// Qt reports the main Return key and the keypad's Enter as different keys.
bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

CredentialPromptView::CredentialPromptView(CredentialManager *manager, QWidget *parent)
    : QDialog(parent), m_manager(manager),
      m_symbol(new TSymbol(u"lock.shield"_s, symbolSize, this)), m_title(new QLabel(localized(u"Git Credential Request"_s), this)),
      m_question(new WrappingLabel(QString(), this)), m_field(new TovikTextField(this)),
      m_reveal(new QToolButton(this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_ok(new TButton(localized(u"OK"_s), TButtonKind::primary, this))
{
    // With this flag, done() deletes the dialog, and accept() and QDialog::reject() end in done().
    // Owners must hold it through a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized(u"Git Credential Request"_s));

    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setFont(designFont(15, u"semibold"_s));
    // git puts the remote's URL into its questions; a label that guessed rich text would let a
    // crafted URL restyle or hide parts of the question.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_question->setFont(designFont(13));
    // The sheet's 360 less margins of 24 on each side leaves 312, so the question's limit of 290
    // always fits.
    m_question->setMaximumWidth(questionWidth);

    m_reveal->setAutoRaise(true);
    m_reveal->setIconSize(QSize(revealSymbolSize, revealSymbolSize));
    m_reveal->setCursor(Qt::PointingHandCursor);
    m_cancel->setAccessibleName(localized(u"Cancel credential request"_s));
    m_ok->setAccessibleName(localized(u"Submit credential"_s));
    m_ok->setDefault(true);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_symbol, 0, Qt::AlignHCenter);
    header->addWidget(m_title, 0, Qt::AlignHCenter);
    header->addWidget(m_question, 0, Qt::AlignHCenter);

    auto *entry = new QHBoxLayout;
    entry->setSpacing(0);
    entry->addWidget(m_field, 1, Qt::AlignVCenter);
    entry->addSpacing(6);
    entry->addWidget(m_reveal, 0, Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addWidget(m_ok, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addLayout(header);
    column->addLayout(entry);
    column->addLayout(buttons);

    setTabOrder(m_field, m_reveal);
    setTabOrder(m_reveal, m_cancel);
    setTabOrder(m_cancel, m_ok);

    // The filter sees the field's keys before the field does, which lets eventFilter() take
    // Return.
    m_field->installEventFilter(this);
    // textChanged also fires when followInput() sets the text, so the manager hears its own value
    // back. The comparison in followInput() ends that round trip.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_manager)
            m_manager->setUserInput(text);
    });
    connect(m_reveal, &QToolButton::clicked, this, [this] { setRevealed(!m_isRevealed); });
    connect(m_cancel, &QPushButton::clicked, this, &CredentialPromptView::reject);
    connect(m_ok, &QPushButton::clicked, this, &CredentialPromptView::submit);
    // The signals report later changes only, and the question is normally set before the dialog
    // exists, so the present input and question are read once here. followPrompt() also gives the
    // dialog its first size.
    if (manager) {
        connect(manager, &CredentialManager::promptMessageChanged, this, &CredentialPromptView::followPrompt);
        connect(manager, &CredentialManager::userInputChanged, this, &CredentialPromptView::followInput);
        followInput(manager->userInput());
        followPrompt(manager->promptMessage());
    }

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    m_field->setFocus();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

// Only the question is lower-cased, so the words in the table must be lower case themselves.
// "Enter passphrase for key" matches "passphrase" and gives true; "Username" contains none of the
// words and gives false.
bool CredentialPromptView::isSecretPrompt(const QString &text)
{
    static constexpr std::array words{u"password", u"passphrase", u"pin", u"secret", u"token"};
    const QString lower = text.toLower();
    for (const char16_t *word : words) {
        if (lower.contains(QStringView(word)))
            return true;
    }
    return false;
}

// cancelCredential() can make the presenter close the dialog before it returns, so the guard is
// tested before isVisible() touches the object. The presenter closes with done(), which doesn't
// come back through this override. The last call must name QDialog, as a plain reject() would call
// itself without end.
void CredentialPromptView::reject()
{
    const QPointer<CredentialPromptView> guard(this);
    if (m_manager)
        m_manager->cancelCredential();
    // The presenter normally closes the dialog as the bridge lowers its flag; close it here when
    // that did not happen (no question was owed, or nobody presents it).
    if (guard && isVisible())
        QDialog::reject();
}

// Guarded like reject(), since the manager's reaction may already have closed the dialog. Return
// gets here without the OK button, so an empty field can be submitted although OK is disabled for
// it.
void CredentialPromptView::submit()
{
    const QPointer<CredentialPromptView> guard(this);
    if (m_manager)
        m_manager->submitCredential();
    if (guard && isVisible())
        accept();
}

bool CredentialPromptView::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the field answers at once, whatever it holds. The press is consumed here so that
    // the dialog does not press its default button with the same key.
    if (watched == m_field && event->type() == QEvent::KeyPress && isReturn(static_cast<QKeyEvent *>(event))) {
        submit();
        return true;
    }
    // Other keys go on as usual; Escape reaches the dialog, which turns it into reject().
    return QDialog::eventFilter(watched, event);
}

void CredentialPromptView::followPrompt(const QString &message)
{
    m_question->setText(message);
    // Both flags are set before updateEntry(), which reads them. The height is fitted last, once
    // the new text and the field's state are in place.
    m_isSecret = isSecretPrompt(message);
    // A new question starts hidden, like a new dialog.
    m_isRevealed = false;
    updateEntry();
    fitHeight();
}

void CredentialPromptView::followInput(const QString &text)
{
    // Setting equal text would move the cursor to the end while the user edits in the middle.
    if (m_field->text() != text)
        m_field->setText(text);
    m_ok->setEnabled(!text.isEmpty());
}

void CredentialPromptView::setRevealed(bool revealed)
{
    m_isRevealed = revealed;
    updateEntry();
}

void CredentialPromptView::updateEntry()
{
    // Only a secret that isn't revealed is masked. For an ordinary question the reveal flag has no
    // effect, and the reveal button is hidden below.
    m_field->setEchoMode(m_isSecret && !m_isRevealed ? QLineEdit::Password : QLineEdit::Normal);
    // A revealed secret is still a secret: no input method may learn it.
    m_field->setInputMethodHints(m_isSecret ? Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                            : Qt::ImhNone);
    m_field->setPlaceholderText(m_isSecret ? localized(u"Enter password"_s) : localized(u"Enter value"_s));
    m_field->setAccessibleName(m_isSecret ? localized(u"Password field"_s) : localized(u"Credential input field"_s));
    m_reveal->setVisible(m_isSecret);
    m_reveal->setAccessibleName(m_isRevealed ? localized(u"Hide password"_s) : localized(u"Reveal password"_s));
    // The eye icon depends on the reveal flag and is made in applyTheme(), so a toggle has to pass
    // through there.
    applyTheme();
}

void CredentialPromptView::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    m_symbol->setColor(tokens.accent);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_question, tokens.fg2);
    // The icon shows what a click will do: a struck-out eye while the text is visible. Its colour
    // is fixed when it is made, so each theme change makes a new one.
    m_reveal->setIcon(Symbols::icon(m_isRevealed ? u"eye.slash"_s : u"eye"_s, tokens.fg3, revealSymbolSize));
    update();
}

// activate() carries out pending layout work first, so the height isn't taken from the previous
// question. The fixed size also keeps the user from resizing the dialog.
void CredentialPromptView::fitHeight()
{
    // Exactly the sheet's width; the height follows the question's lines.
    layout()->activate();
    setFixedSize(sheetWidth, layout()->totalHeightForWidth(sheetWidth));
}
