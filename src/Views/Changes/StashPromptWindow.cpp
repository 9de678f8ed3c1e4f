/*
 * Builds the stash prompt once and ties its field to the application model. Typing goes to the
 * model's draft, and the model's change signals bring the draft and the placeholder back to the
 * field. The buttons and the keys lead to cancel or stash, which both end by hiding the window, so
 * the same widgets and connections serve the next time it is shown.
 */
#include "Views/Changes/StashPromptWindow.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // By default a QLabel guesses whether its text is rich text; this shows any markup characters
    // in a translation as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

StashPromptWindow::StashPromptWindow(AppViewModel &appViewModel, std::function<void()> confirm, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_appViewModel(appViewModel), m_confirm(std::move(confirm)),
      m_title(plainLabel(localized(u"Stash Changes"_s), designFont(15, u"semibold"_s), this)),
      m_hint(plainLabel(localized(u"Enter a name for this stash, or leave empty for default"_s), designFont(13), this)),
      m_field(new TovikTextField(this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_stash(new TButton(localized(u"Stash"_s), TButtonKind::primary, this))
{
    setObjectName(u"menu-stash.window"_s);
    setWindowTitle(localized(u"Stash Changes"_s));
    setFixedSize(windowWidth, windowHeight);

    // The generated default name is shown as it is: it is a name, not an interface text.
    m_field->setObjectName(u"menu-stash.text-field"_s);
    m_field->setAccessibleName(localized(u"Stash name"_s));
    m_field->setPlaceholderText(appViewModel.stashPromptPlaceholder());
    m_field->setText(appViewModel.stashPromptDraft());
    m_cancel->setObjectName(u"menu-stash.cancel"_s);
    m_cancel->setAccessibleName(localized(u"Cancel stash"_s));
    m_cancel->setAutoDefault(false);
    m_stash->setObjectName(u"menu-stash.confirm"_s);
    m_stash->setAccessibleName(localized(u"Confirm stash"_s));
    m_stash->setDefault(true);
    m_hint->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch takes the spare width ahead of the buttons and so pushes them to the trailing
    // edge.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addWidget(m_stash, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(m_title);
    column->addWidget(m_hint);
    column->addWidget(m_field);
    column->addLayout(buttons);
    // The window's height is fixed; this takes what is left over, so the rows above stay together
    // at the top.
    column->addStretch(1);

    // textEdited is emitted for the user's edits but not for setText, so a text that comes from
    // the model is not sent back to it.
    connect(m_field, &QLineEdit::textEdited, &appViewModel, &AppViewModel::setStashPromptDraft);
    // The comparison matters when the signal merely echoes what was just typed: setText would move
    // the cursor to the end, even while the user edits the middle of the name.
    connect(&appViewModel, &AppViewModel::stashPromptDraftChanged, m_field, [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
    });
    connect(&appViewModel, &AppViewModel::stashPromptPlaceholderChanged, m_field, &QLineEdit::setPlaceholderText);
    connect(m_cancel, &QPushButton::clicked, this, &StashPromptWindow::cancel);
    connect(m_stash, &QPushButton::clicked, this, &StashPromptWindow::stash);
    // A plain window has no default or escape button of its own: the keys are shortcuts, which
    // also reach it while the field has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &StashPromptWindow::cancel);
    // Return and the keypad's Enter are different key codes, so each needs a shortcut of its own.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *submit = new QShortcut(QKeySequence(key), this);
        connect(submit, &QShortcut::activated, this, &StashPromptWindow::stash);
    }

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

void StashPromptWindow::cancel()
{
    // Only the model is changed here; the field follows through stashPromptDraftChanged.
    m_appViewModel.setStashPromptDraft(QString());
    hide();
}

// Nothing is passed to m_confirm, because the name is already in the model as its draft. The check
// is needed since calling an empty std::function throws.
void StashPromptWindow::stash()
{
    // The model reports the outcome in its toasts; the window does not wait for it.
    if (m_confirm)
        m_confirm();
    hide();
}

void StashPromptWindow::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_hint, tokens.fg2);
    update();
}
