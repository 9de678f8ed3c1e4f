/*
 * Collects a tag name, an optional message and an optional commit, and emits createRequested with
 * them once. The model supplies the commits and holds the chosen one, which the sheet reads back
 * through selectedCommit. A name is checked against the rules on submit: a refusal is stored in
 * m_validationErrorMessage and shown by updateState, and the next edit of the name clears it.
 * Loading starts near the end of the constructor, and the model's change signal makes updateState
 * swap the loading row and the picker.
 */
#include "Views/Sidebar/CreateTagSheet.h"

#include "Models/BranchNameValidator.h"
#include "Models/TextTrimming.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/CommitPickerModel.h"
#include "ViewModels/CreateTagSheetModel.h"
#include "Views/Common/DisclosureGroup.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Sidebar/CommitPickerDelegate.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr qreal pickerRadius = 6;


QLabel *plainLabel(const QString &text, QWidget *parent, TextStyle style, bool monospaced = false)
{
    auto *label = new QLabel(text, parent);
    // Keeps a commit subject that contains tags from being rendered as HTML.
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style, monospaced));
    return label;
}

// The picker's well: the input colour in a rounded rectangle with a hairline inside its edge.
class PickerFrame final : public QWidget
{
public:
    explicit PickerFrame(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeTokens &tokens = tokensOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), pickerRadius, pickerRadius);
        painter.fillPath(shape, tokens.input);
        strokeInside(painter, QRectF(rect()), pickerRadius, tokens.stroke, 1);
    }
};

} // namespace

CreateTagSheet::CreateTagSheet(std::unique_ptr<CreateTagSheetModel> model, QWidget *parent)
    : QDialog(parent), m_model(model.release()),
      m_title(plainLabel(localized(u"Create Tag"_s), this, TextStyle::headline)),
      m_subtitle(plainLabel(localized(u"Tag a specific commit with a version label"_s), this, TextStyle::subheadline)),
      m_nameLabel(plainLabel(localized(u"Tag name:"_s), this, TextStyle::body)),
      m_nameField(new TovikTextField(this)),
      m_advanced(new DisclosureGroup(localized(u"Advanced Options"_s), this)),
      m_messageLabel(plainLabel(localized(u"Tag message (creates annotated tag):"_s), this, TextStyle::caption)),
      m_messageField(new TovikTextField(this)),
      m_commitLabel(plainLabel(localized(u"Tag at commit:"_s), this, TextStyle::caption)),
      m_loadingRow(new QWidget(this)), m_spinner(new TSpinner(m_loadingRow)),
      m_loadingLabel(plainLabel(localized(u"Loading commits..."_s), m_loadingRow, TextStyle::caption)),
      m_pickerFrame(new PickerFrame(this)), m_picker(new QListView(m_pickerFrame)),
      m_summary(new QWidget(this)), m_summaryArrow(plainLabel(u"->"_s, m_summary, TextStyle::body)),
      m_summaryHash(plainLabel(QString(), m_summary, TextStyle::caption, true)),
      m_summarySubject(plainLabel(QString(), m_summary, TextStyle::caption)),
      m_validation(plainLabel(QString(), this, TextStyle::caption)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_create(new TButton(localized(u"Create Tag"_s), TButtonKind::primary, this))
{
    // The model has been released from its unique_ptr, so from here on the sheet, as its Qt
    // parent, is what deletes it. The model must not be null.
    m_model->setParent(this);
    setObjectName(u"create-tag-sheet"_s);
    setWindowTitle(localized(u"Create Tag"_s));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    m_nameField->setObjectName(u"create-tag.name-field"_s);
    m_nameField->setPlaceholderText(localized(u"e.g. v1.0.0"_s));
    m_nameField->setAccessibleName(localized(u"Tag name"_s));
    m_messageField->setObjectName(u"create-tag.message-field"_s);
    m_messageField->setPlaceholderText(localized(u"Optional message"_s));
    m_messageField->setAccessibleName(localized(u"Tag annotation message"_s));
    m_validation->setObjectName(u"create-tag.validation-error"_s);
    // The message lists all the rules the name breaks, which can outgrow the fixed width of the
    // sheet.
    m_validation->setWordWrap(true);
    m_cancel->setObjectName(u"create-tag.cancel-button"_s);
    m_cancel->setAccessibleName(localized(u"Cancel creating tag"_s));
    m_cancel->setAutoDefault(false);
    m_create->setObjectName(u"create-tag.create-button"_s);
    m_create->setAccessibleName(localized(u"Create the tag"_s));
    // The message field has no returnPressed connection of its own, so Return there reaches submit
    // through the default button.
    m_create->setDefault(true);
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_summaryHash->setObjectName(u"create-tag.summary-hash"_s);
    m_summarySubject->setObjectName(u"create-tag.summary-subject"_s);
    m_summarySubject->setMinimumWidth(0);
    // Ignored takes the text's own width out of the layout, so a long subject is cut off at the
    // space left instead of demanding its full length.
    m_summarySubject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);

    auto *nameRow = new QGridLayout;
    nameRow->setVerticalSpacing(10);
    nameRow->addWidget(m_nameLabel, 0, 0);
    nameRow->addWidget(m_nameField, 0, 1);
    nameRow->setColumnStretch(1, 1);

    auto *loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(6);
    loading->addWidget(m_spinner);
    loading->addWidget(m_loadingLabel);
    loading->addStretch(1);

    m_picker->setModel(m_model->commitPicker());
    // A view does not take ownership of its delegate, so the picker is made the parent to have it
    // deleted.
    m_picker->setItemDelegate(new CommitPickerDelegate(m_picker));
    m_picker->setFrameShape(QFrame::NoFrame);
    // Reports mouse moves with no button held, for the tint the delegate gives the row under the
    // pointer.
    m_picker->setMouseTracking(true);
    m_picker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_picker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chosen row is kept in the picker model and painted from its role; a selection in the
    // view would be a second one to keep in step. clicked still fires without it.
    m_picker->setSelectionMode(QAbstractItemView::NoSelection);
    m_picker->setAccessibleName(localized(u"Commit picker"_s));
    // The view and its viewport leave their background unpainted so that the rounded well of the
    // frame behind them shows.
    m_picker->viewport()->setAutoFillBackground(false);
    m_picker->setAttribute(Qt::WA_TranslucentBackground);
    auto *frameLayout = new QVBoxLayout(m_pickerFrame);
    // One pixel on each side keeps the list off the hairline drawn inside the frame's edge.
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(m_picker);
    m_pickerFrame->setFixedHeight(pickerHeight);
    connect(m_picker, &QListView::clicked, this, [this](const QModelIndex &index) { selectPickerRow(index.row()); });

    auto *messageBlock = new QVBoxLayout;
    messageBlock->setSpacing(4);
    messageBlock->addWidget(m_messageLabel);
    messageBlock->addWidget(m_messageField);
    auto *commitBlock = new QVBoxLayout;
    commitBlock->setSpacing(4);
    commitBlock->addWidget(m_commitLabel);
    commitBlock->addWidget(m_loadingRow);
    commitBlock->addWidget(m_pickerFrame);
    m_advanced->contentLayout()->setSpacing(12);
    m_advanced->contentLayout()->addLayout(messageBlock);
    m_advanced->contentLayout()->addLayout(commitBlock);

    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(6);
    summaryRow->addWidget(m_summaryArrow);
    summaryRow->addWidget(m_summaryHash);
    summaryRow->addWidget(m_summarySubject, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(nameRow);
    column->addWidget(m_advanced);
    column->addWidget(m_summary);
    column->addWidget(m_validation);
    column->addLayout(buttons);

    connect(m_nameField, &QLineEdit::textChanged, this, &CreateTagSheet::nameEdited);
    connect(m_nameField, &QLineEdit::returnPressed, this, &CreateTagSheet::submit);
    connect(m_cancel, &QPushButton::clicked, this, &CreateTagSheet::reject);
    connect(m_create, &QPushButton::clicked, this, &CreateTagSheet::submit);
    connect(m_model, &CreateTagSheetModel::isLoadingCommitsChanged, this, &CreateTagSheet::updateState);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateSelectionSummary();
    updateState();
    m_nameField->setFocus(Qt::OtherFocusReason);
    // Called after isLoadingCommitsChanged is connected and the widgets are set up, so a change
    // signalled during this very call is still shown.
    m_model->loadCommits();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

// Lists the errors in the validator's order, not just the first: two of them give "Invalid tag
// name: " followed by both texts with ", " between them. The rules are those for branch names.
// Nothing is trimmed here, so the caller must have done it.
std::optional<QString> CreateTagSheet::rejectionFor(const QString &trimmedName)
{
    const QList<BranchNameValidator::ValidationError> errors = BranchNameValidator::validate(trimmedName);
    if (errors.isEmpty())
        return std::nullopt;
    QStringList rules;
    for (const BranchNameValidator::ValidationError &error : errors)
        rules.append(error.toString());
    return u"Invalid tag name: "_s + rules.join(u", "_s);
}

bool CreateTagSheet::isLoadingCommits() const { return m_model->isLoadingCommits(); }

// The reference points into the picker model's own data, so do not hold on to it across a change
// of the list.
const QList<CommitEntry> &CreateTagSheet::commits() const { return m_model->commitPicker()->commits(); }

const std::optional<CommitEntry> &CreateTagSheet::selectedCommit() const
{
    return m_model->commitPicker()->selectedCommit();
}

void CreateTagSheet::submit()
{
    // One tag per sheet: Return in the field and the default button are one press.
    if (m_hasCreated)
        return;
    // The check, the signal and the button state use the trimmed name, so a name of blanks alone
    // counts as empty; the field itself is left as typed.
    const QString name = trimSpacesAndTabs(m_nameField->text());
    if (name.isEmpty())
        return;
    m_validationErrorMessage = rejectionFor(name);
    if (m_validationErrorMessage) {
        updateState();
        return;
    }
    updateState();
    const QString message = trimSpacesAndTabs(m_messageField->text());
    const std::optional<CommitEntry> &commit = selectedCommit();
    // Set before accept and the signal, so a second trigger arriving while they run is ignored.
    m_hasCreated = true;
    // Copied before accept, because commit is a reference into the model. With no chosen commit
    // the signal carries no hash.
    const std::optional<QString> hash = commit ? std::optional<QString>(commit->hash) : std::nullopt;
    accept();
    // Sent after the sheet has closed. A blank message goes out as none, so the receiver can tell
    // a missing message from a text.
    Q_EMIT createRequested(name, hash, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

void CreateTagSheet::selectPickerRow(int row)
{
    // The model is changed first; the summary then reads the choice back from it and so shows what
    // submit will use.
    m_model->commitPicker()->selectRow(row);
    updateSelectionSummary();
}

void CreateTagSheet::nameEdited()
{
    // The refusal belongs to the text that was submitted, so it goes at the next edit; the new
    // text is not checked against the rules before the next submit.
    m_validationErrorMessage.reset();
    updateState();
}

void CreateTagSheet::updateSelectionSummary()
{
    const std::optional<CommitEntry> &commit = selectedCommit();
    m_summary->setVisible(commit.has_value());
    if (commit) {
        m_summaryHash->setText(commit->abbreviatedHash);
        m_summarySubject->setText(commit->subject);
    }
    // The width is fixed, so this lets the height follow the summary row as it comes and goes.
    adjustSize();
}

void CreateTagSheet::updateState()
{
    m_loadingRow->setVisible(isLoadingCommits());
    m_pickerFrame->setVisible(!isLoadingCommits());
    m_validation->setVisible(m_validationErrorMessage.has_value());
    m_validation->setText(m_validationErrorMessage.value_or(QString()));
    // Just the name counts: Create works while commits are still loading, and the signal then
    // carries no hash unless a commit is already chosen.
    m_create->setEnabled(!trimSpacesAndTabs(m_nameField->text()).isEmpty());
    adjustSize();
}

void CreateTagSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Recolouring touches child widgets and not the sheet's own palette, so it does not trigger
    // itself.
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void CreateTagSheet::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    for (QWidget *label : {static_cast<QWidget *>(m_subtitle), static_cast<QWidget *>(m_nameLabel),
                           static_cast<QWidget *>(m_messageLabel), static_cast<QWidget *>(m_commitLabel),
                           static_cast<QWidget *>(m_summaryHash), static_cast<QWidget *>(m_summarySubject)})
        setTextColor(label, tokens.fg2);
    setTextColor(m_summaryArrow, tokens.fg3);
    setTextColor(m_loadingLabel, tokens.fg3);
    setTextColor(m_validation, tokens.del);
    m_spinner->setColor(tokens.accent);
    update();
}
