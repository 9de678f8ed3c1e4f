/*
 * Lets the user enter a branch name with its options and emits createRequested when a usable name
 * is submitted. A text change goes through liveCheck, which either writes a cleaned text back into
 * the field or stores the validator's errors and calls updateState to refresh the button, hint,
 * counter and colours. submit ignores those stored errors: it runs its own, stronger cleaning on
 * the field's text and validates the result. The name itself lives in the text field, while
 * m_hasCreated blocks a second submit.
 */
#include "Views/Sidebar/CreateBranchSheet.h"

#include "Services/BranchSpaceReplacement.h"
#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "Support/TextScanning.h"
#include "Views/Common/DisclosureGroup.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;
using namespace ThemePainting;
using BranchNameValidator::ValidationError;

namespace {

constexpr int startSymbolSize = 11;

// Labels and buttons may take their text colour from different palette roles, so both are set.
// Without a colour group, setColor covers active, inactive and disabled alike, so a disabled
// widget keeps this colour too.
void setTextAndButtonColor(QWidget *widget, const QColor &color)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, color);
    colours.setColor(QPalette::ButtonText, color);
    widget->setPalette(colours);
}

QLabel *plainLabel(const QString &text, QWidget *parent, TextStyle style)
{
    auto *label = new QLabel(text, parent);
    // Left on automatic detection, QLabel could render a start point that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style));
    return label;
}

bool isRemovedFromName(char32_t codePoint)
{
    switch (codePoint) {
    case U'~':
    case U'^':
    case U':':
    case U'\\':
    case U'?':
    case U'*':
    case U'[':
    case U']':
    case U' ':
    case 0x7f:
        return true;
    default:
        break;
    }
    // Covers tabs and line breaks as well as invisible characters such as U+200B, the zero width
    // space. U+200D, the zero width joiner, goes too, so a joined emoji falls apart into its
    // single emoji.
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Replaces every occurrence until none is left ("...." becomes ".").
QString collapse(QString text, const QString &doubled, const QString &single)
{
    // One pass is not enough, since replace does not look again at what it has just written:
    // "...." becomes ".." and only then ".". The loop ends because single is shorter than doubled;
    // a single that contains doubled would never finish.
    while (text.contains(doubled))
        text.replace(doubled, single);
    return text;
}

} // namespace

CreateBranchSheet::CreateBranchSheet(const QString &startPoint, ThemeEngine *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine),
      m_title(plainLabel(localized(u"Create Branch"_s), this, TextStyle::headline)),
      m_subtitle(plainLabel(localized(u"Create new branch"_s), this, TextStyle::subheadline)),
      m_startLabel(plainLabel(localized(u"Create branch at:"_s), this, TextStyle::body)),
      m_startSymbol(new QLabel(this)), m_startName(plainLabel(startPoint, this, TextStyle::body)),
      m_nameLabel(plainLabel(localized(u"Branch name:"_s), this, TextStyle::body)),
      m_nameField(new TovikTextField(engine, this)), m_hint(plainLabel(QString(), this, TextStyle::caption)),
      m_counter(plainLabel(QString(), this, TextStyle::caption2)),
      m_advanced(new DisclosureGroup(localized(u"Advanced Settings"_s), this)),
      m_checkoutToggle(new QCheckBox(localized(u"Check out after create"_s), this)),
      m_localChangesLabel(plainLabel(localized(u"Local changes:"_s), this, TextStyle::body)),
      m_localChangesGroup(new QButtonGroup(this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, engine, this)),
      m_create(new TButton(QString(), TButtonKind::primary, engine, this))
{
    setObjectName(u"create-branch-sheet"_s);
    setWindowTitle(localized(u"Create Branch"_s));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    m_nameField->setObjectName(u"create-branch.name-field"_s);
    m_nameField->setPlaceholderText(localized(u"Enter Branch Name"_s));
    m_nameField->setAccessibleName(localized(u"Branch name"_s));
    m_checkoutToggle->setObjectName(u"create-branch.checkout-toggle"_s);
    m_checkoutToggle->setAccessibleName(localized(u"Check out branch after creating"_s));
    m_checkoutToggle->setChecked(true);
    m_cancel->setObjectName(u"create-branch.cancel-button"_s);
    m_cancel->setAccessibleName(localized(u"Cancel creating branch"_s));
    // Push buttons in a dialog are auto-default, and Create is not the default while the name is
    // unacceptable. Without this, Cancel could become the default and Return would close the
    // sheet.
    m_cancel->setAutoDefault(false);
    m_create->setObjectName(u"create-branch.create-button"_s);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);

    auto *startRow = new QHBoxLayout;
    startRow->setSpacing(4);
    startRow->addWidget(m_startLabel);
    startRow->addSpacing(4);
    startRow->addWidget(m_startSymbol);
    startRow->addWidget(m_startName);
    startRow->addStretch(1);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(m_nameField);
    nameColumn->addWidget(m_hint);
    nameColumn->addWidget(m_counter);

    auto *form = new QVBoxLayout;
    form->setSpacing(10);
    form->addLayout(startRow);
    form->addWidget(m_nameLabel);
    form->addLayout(nameColumn);

    auto *localChanges = new QVBoxLayout;
    localChanges->setSpacing(6);
    localChanges->addWidget(m_localChangesLabel);
    for (LocalChangesOption option : allLocalChangesOptions()) {
        auto *button = new QRadioButton(localized(rawValue(option)), this);
        static const QHash<LocalChangesOption, QString> names{
            {LocalChangesOption::dontChange, u"create-branch.local-changes.keep"_s},
            {LocalChangesOption::stashAndReapply, u"create-branch.local-changes.stashAndReapply"_s},
            {LocalChangesOption::discard, u"create-branch.local-changes.discard"_s},
        };
        button->setObjectName(names.value(option));
        // The enum value serves as the button's id, so localChanges and localChangesButton convert
        // between the two by a cast alone.
        m_localChangesGroup->addButton(button, int(option));
        localChanges->addWidget(button);
    }
    localChangesButton(LocalChangesOption::dontChange)->setChecked(true);
    m_advanced->contentLayout()->setSpacing(10);
    m_advanced->contentLayout()->addWidget(m_checkoutToggle);
    m_advanced->contentLayout()->addLayout(localChanges);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(form);
    column->addWidget(m_advanced);
    column->addLayout(buttons);

    // Return in the field submits even while Create is disabled: a name the live check refuses
    // only for what submit cleans is created in its cleaned form.
    connect(m_nameField, &QLineEdit::returnPressed, this, &CreateBranchSheet::submit);
    // textChanged, unlike textEdited, also fires for setText; liveCheck relies on that to check
    // the text it has just cleaned.
    connect(m_nameField, &QLineEdit::textChanged, this, &CreateBranchSheet::liveCheck);
    connect(m_checkoutToggle, &QCheckBox::toggled, this, &CreateBranchSheet::updateState);
    connect(m_cancel, &QPushButton::clicked, this, &CreateBranchSheet::reject);
    connect(m_create, &QPushButton::clicked, this, &CreateBranchSheet::submit);

    new ThemeObserver(this, engine, [this] { applyTheme(); });
    applyTheme();
    // No signal has fired yet, so this call gives Create its first caption, disables it for the
    // empty name and hides the hint and the counter.
    updateState();
    adjustSize();
    m_nameField->setFocus(Qt::OtherFocusReason);
    ThemePainting::fillBackground(this, m_engine, &ThemeTokens::panel);
}

// The order of the three steps matters: replace spaces, filter code points, strip the start. With
// "-" as the replacement, "-my fix~1" becomes "-my-fix~1", then "-my-fix1", then "my-fix1".
// Cleaning a result again changes nothing, which lets liveCheck feed it back into the field.
QString CreateBranchSheet::sanitize(const QString &text, const QString &spaceReplacement)
{
    QString replaced = text;
    // Must come before the filter, which drops spaces: afterwards there would be none left to
    // replace. The replacement passes through the filter as well, so characters refused in a name
    // are dropped from it too.
    replaced.replace(u' ', spaceReplacement);
    QString kept;
    kept.reserve(replaced.size());
    // Code points, not QChars: a format character beyond U+FFFF, such as U+E0001, would otherwise
    // be seen as two surrogates and kept.
    for (const char32_t codePoint : replaced.toUcs4()) {
        if (!isRemovedFromName(codePoint))
            kept.append(QChar::fromUcs4(codePoint));
    }
    // Stripped last, since a leading "." or "-" may only surface now, from a replaced space or
    // behind a dropped character: "~.x" ends as "x".
    qsizetype start = 0;
    while (start < kept.size() && (kept.at(start) == u'.' || kept.at(start) == u'-'))
        ++start;
    return kept.mid(start);
}

QString CreateBranchSheet::sanitize(const QString &text)
{
    return sanitize(text, BranchNameValidator::spaceReplacement());
}

// Traced for "/feature//x..y.lock/": trimming gives "feature//x..y.lock", collapsing gives
// "feature/x.y.lock" and dropping the ending gives "feature/x.y". The ends are trimmed first
// because the last "/" would hide ".lock". Nothing is trimmed after the ending goes, so "a/.lock"
// leaves "a/" for the validator to judge.
std::optional<QString> CreateBranchSheet::cleanedForCreate(const QString &branchName)
{
    QString text = sanitize(branchName);
    const auto trimmed = [](QChar c) { return c == u'.' || c == u'-' || c == u'/'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmed(text.at(start)))
        ++start;
    while (end > start && trimmed(text.at(end - 1)))
        --end;
    text = text.mid(start, end - start);
    text = collapse(text, u".."_s, u"."_s);
    text = collapse(text, u"//"_s, u"/"_s);
    if (text.endsWith(u".lock"_s))
        text.chop(5);
    if (text.isEmpty() || !BranchNameValidator::validate(text).isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> CreateBranchSheet::hintFor(const QList<ValidationError> &errors)
{
    if (errors.isEmpty())
        return std::nullopt;
    // Just the first error is looked at, so the order of the validator's list decides which hint
    // appears. A kind without a hint still keeps Create disabled.
    switch (errors.first().kind) {
    case ValidationError::Kind::tooLong:
        return u"Must be "_s + QString::number(BranchNameValidator::maximumLength) + u" characters or fewer"_s;
    case ValidationError::Kind::endsWithDot:
        return u"Cannot end with '.'"_s;
    case ValidationError::Kind::endsWithSlash:
        return u"Cannot end with '/'"_s;
    case ValidationError::Kind::endsWithLockExtension:
        return u"Cannot end with '.lock'"_s;
    case ValidationError::Kind::componentEndsWithLockExtension:
        return u"Path components cannot end with '.lock'"_s;
    case ValidationError::Kind::startsWithSlash:
        return u"Cannot start with '/'"_s;
    case ValidationError::Kind::isHead:
        return u"'HEAD' is not a valid name"_s;
    case ValidationError::Kind::containsConsecutiveDots:
        return u"Cannot contain '..'"_s;
    case ValidationError::Kind::containsConsecutiveSlashes:
        return u"Cannot contain '//'"_s;
    case ValidationError::Kind::containsAtBrace:
        return u"Cannot contain '@{'"_s;
    case ValidationError::Kind::isSingleAt:
        return u"'@' alone is not valid"_s;
    case ValidationError::Kind::componentStartsWithDot:
        return u"Path components cannot start with '.'"_s;
    default:
        return std::nullopt;
    }
}

QString CreateBranchSheet::branchName() const { return m_nameField->text(); }

// An empty field gives no hint even when errors are stored, so a user who has typed nothing is not
// told off.
std::optional<QString> CreateBranchSheet::validationHint() const
{
    if (branchName().isEmpty())
        return std::nullopt;
    return hintFor(m_validationErrors);
}

bool CreateBranchSheet::checkoutAfterCreate() const { return m_checkoutToggle->isChecked(); }

LocalChangesOption CreateBranchSheet::localChanges() const
{
    // checkedId is -1 when no button is checked; qMax turns that into the option with value 0
    // instead of casting -1 to the enum.
    return LocalChangesOption(qMax(0, m_localChangesGroup->checkedId()));
}

QRadioButton *CreateBranchSheet::localChangesButton(LocalChangesOption option) const
{
    return qobject_cast<QRadioButton *>(m_localChangesGroup->button(int(option)));
}

void CreateBranchSheet::liveCheck(const QString &text)
{
    const QString sanitized = sanitize(text);
    if (sanitized != text) {
        // Keep the caret where the user typed: after the cleaned form of what stood before it.
        const qsizetype caret = sanitize(text.left(m_nameField->cursorPosition())).size();
        // Fires textChanged and so runs this method again, nested, before it returns. That inner
        // call finds the text clean, stores its errors and updates the sheet, so the outer one has
        // just the caret left to set.
        m_nameField->setText(sanitized);
        // setText has moved the caret to the end. Typing "~" into "abcd" after "ab" gives "ab~cd"
        // with the caret at 3; the cleaned "ab" puts it back at 2.
        m_nameField->setCursorPosition(int(qMin(caret, sanitized.size())));
        return;
    }
    m_validationErrors = BranchNameValidator::validate(text);
    updateState();
}

void CreateBranchSheet::submit()
{
    // One name per sheet: Return in the field and the default button are one press.
    if (m_hasCreated)
        return;
    // The text goes in even if the live check refused it: "topic/" leaves Create disabled, yet
    // Return hands on "topic". With no usable name the sheet stays open.
    const std::optional<QString> name = cleanedForCreate(branchName());
    if (!name)
        return;
    m_hasCreated = true;
    const bool checkout = checkoutAfterCreate();
    const LocalChangesOption option = localChanges();
    accept();
    Q_EMIT createRequested(*name, checkout, option);
}

void CreateBranchSheet::updateState()
{
    const bool checkout = checkoutAfterCreate();
    m_create->setText(checkout ? localized(u"Create and Checkout"_s) : localized(u"Create"_s));
    m_create->setAccessibleName(checkout ? localized(u"Create branch and check it out"_s)
                                         : localized(u"Create branch"_s));
    const bool acceptable = !branchName().isEmpty() && m_validationErrors.isEmpty();
    m_create->setEnabled(acceptable);
    m_create->setDefault(acceptable);

    const std::optional<QString> hint = validationHint();
    m_hint->setVisible(hint.has_value());
    m_hint->setText(hint.value_or(QString()));
    const qsizetype length = graphemeCount(branchName());
    m_counter->setVisible(length > 0);
    m_counter->setText(QString::number(length) + u'/' + QString::number(BranchNameValidator::maximumLength));
    // The counter's colour depends on the length, so colours are applied again on a text change
    // and not just on a theme change.
    applyTheme();
}

void CreateBranchSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // applyTheme sets palettes on child widgets, not on the sheet, so it does not bring about
    // another PaletteChange here and loop.
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void CreateBranchSheet::applyTheme()
{
    const ThemeTokens &tokens = tokensFor(m_engine, this);
    setTextAndButtonColor(m_title, tokens.fg);
    setTextAndButtonColor(m_subtitle, tokens.fg2);
    for (QWidget *label : {static_cast<QWidget *>(m_startLabel), static_cast<QWidget *>(m_startName),
                           static_cast<QWidget *>(m_nameLabel), static_cast<QWidget *>(m_localChangesLabel)})
        setTextAndButtonColor(label, tokens.fg2);
    // The indicators of the check box and the radio buttons are drawn on the field colour with a
    // visible rim, so they read on dark themes too.
    QList<QAbstractButton *> choices = m_localChangesGroup->buttons();
    choices.prepend(m_checkoutToggle);
    for (QAbstractButton *button : choices) {
        QPalette colours = button->palette();
        colours.setColor(QPalette::WindowText, tokens.fg);
        colours.setColor(QPalette::ButtonText, tokens.fg);
        colours.setColor(QPalette::Base, tokens.input);
        // The style draws the rim a shade darker than the window colour.
        colours.setColor(QPalette::Window, tokens.fg2);
        colours.setColor(QPalette::Dark, tokens.strokeSoft);
        colours.setColor(QPalette::Mid, tokens.strokeSoft);
        colours.setColor(QPalette::Text, tokens.fg);
        button->setPalette(colours);
    }
    setTextAndButtonColor(m_hint, tokens.del);
    setTextAndButtonColor(m_counter, graphemeCount(branchName()) > BranchNameValidator::maximumLength ? tokens.del : tokens.fg3);
    // The colour is baked into the pixmap, unlike a label's text colour, so the symbol has to be
    // made anew for a new theme, at the current pixel ratio.
    m_startSymbol->setPixmap(
        Symbols::pixmap(u"arrow.triangle.branch"_s, startSymbolSize, tokens.fg2, devicePixelRatioF()));
    update();
}
