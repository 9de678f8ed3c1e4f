/*
 * Keeps a commit form and its view model in step: the two options, the subject with its counter,
 * the description and the submit button. Edits go to the model through its setters, and the
 * model's change signals write values back and refresh what is derived from them. The constructor
 * fills the widgets before it connects them, then applies the theme, which also fills the counter.
 * A change of repository state can turn the push option off, and a pending force push opens a
 * question whose answer goes back to the model.
 */
#include "Views/Changes/ChangesPaneCommit.h"

#include "Models/ColorContrast.h"

#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Support/TextScanning.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr qsizetype subjectSoftLimit = 72;
constexpr qsizetype subjectHardLimit = 80;
constexpr int submitHeight = 28;

// The description's well: a hairline rounded outline around the editor.
class DescriptionBox final : public QWidget
{
public:
    explicit DescriptionBox(QWidget *parent) : QWidget(parent) {}

    // A few lines; the form stays at this height and the lists above take the rest.
    QSize sizeHint() const override { return {200, 80}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        strokeInside(painter, QRectF(rect()), 4, tokensOf(this).stroke, 1);
    }
};

// Every other state is treated alike, as an operation in progress during which the push option is
// disabled.
bool isClean(RepositoryState state) { return state == RepositoryState::clean; }

} // namespace

// Not QString::size(), which counts UTF-16 units and would give 2 for many a single emoji.
qsizetype ChangesPaneCommit::subjectLength(const QString &subject) { return graphemeCount(subject); }

// Each limit still belongs to the milder kind: 72 is within, 73 to 80 is over, 81 and more is far
// over. The higher limit is tested first because a length above 80 also exceeds 72.
ChangesPaneCommit::SubjectLength ChangesPaneCommit::subjectLengthKind(qsizetype length)
{
    if (length > subjectHardLimit)
        return SubjectLength::farOverLimit;
    if (length > subjectSoftLimit)
        return SubjectLength::overLimit;
    return SubjectLength::withinLimit;
}

// The model must not be null, as its state is read while the members are initialised.
// m_descriptionBox has to be declared before m_description, which takes it as its parent.
ChangesPaneCommit::ChangesPaneCommit(ChangesPaneViewModel *viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel),
      m_amend(new QCheckBox(localized(u"Amend"_s), this)),
      m_push(new QCheckBox(localized(u"Commit and Push"_s), this)), m_subject(new QLineEdit(this)),
      m_counter(new QLabel(this)), m_descriptionBox(new DescriptionBox(this)),
      m_description(new QPlainTextEdit(m_descriptionBox)), m_submit(new QPushButton(this)),
      m_wasClean(isClean(viewModel->repoState()))
{
    setObjectName(u"changes.commit"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_amend->setObjectName(u"commit-form.amend"_s);
    m_push->setObjectName(u"commit-form.commit-and-push"_s);
    m_subject->setObjectName(u"commit-form.subject"_s);
    m_subject->setPlaceholderText(localized(u"Commit subject"_s));
    m_counter->setObjectName(u"commit-form.counter"_s);
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_description->setObjectName(u"commit-form.description"_s);
    m_description->setPlaceholderText(localized(u"Description (optional)"_s));
    m_description->setFrameShape(QFrame::NoFrame);
    // Neither the viewport nor the editor fills a background, so the form's own shows through
    // inside the outline.
    m_description->viewport()->setAutoFillBackground(false);
    m_description->setAutoFillBackground(false);
    // Tab moves the focus on instead of putting a tab into the message.
    m_description->setTabChangesFocus(true);
    m_descriptionBox->setMinimumHeight(60);
    m_descriptionBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The editor's own height hint is ignored, so the box alone decides the height, by its hint of
    // 80 px.
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_submit->setObjectName(u"commit-form.submit"_s);
    m_submit->setFixedHeight(submitHeight);
    m_submit->setAutoDefault(false);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *options = new QHBoxLayout;
    options->addWidget(m_amend);
    options->addStretch(1);
    options->addWidget(m_push);

    auto *subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(4);
    subjectRow->addWidget(m_subject, 1);
    subjectRow->addWidget(m_counter);

    auto *boxLayout = new QVBoxLayout(m_descriptionBox);
    // Keeps the editor inside the 1 px outline the box paints.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(m_description);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->setSpacing(8);
    column->addLayout(options);
    column->addLayout(subjectRow);
    column->addWidget(m_descriptionBox);
    column->addWidget(m_submit);

    // Filled before the signals are connected, so the model's values are not written straight back
    // to it.
    m_amend->setChecked(viewModel->isAmend());
    m_push->setChecked(viewModel->isCommitAndPush());
    m_subject->setText(viewModel->commitSubject());
    m_description->setPlainText(viewModel->commitDescription());

    // The check boxes are bound both ways without a loop: setChecked emits toggled only when the
    // state really changes.
    connect(m_amend, &QCheckBox::toggled, viewModel, &ChangesPaneViewModel::setAmend);
    connect(viewModel, &ChangesPaneViewModel::isAmendChanged, m_amend, &QCheckBox::setChecked);
    connect(m_push, &QCheckBox::toggled, viewModel, &ChangesPaneViewModel::setCommitAndPush);
    connect(viewModel, &ChangesPaneViewModel::isCommitAndPushChanged, m_push, &QCheckBox::setChecked);
    // textEdited comes only from the user's edits, so a subject set from the model is not sent
    // back.
    connect(m_subject, &QLineEdit::textEdited, viewModel, &ChangesPaneViewModel::setCommitSubject);
    connect(viewModel, &ChangesPaneViewModel::commitSubjectChanged, this, [this](const QString &subject) {
        // What the user types comes back here from the model. Setting the same text again would
        // throw the cursor to the end in the middle of an edit.
        if (m_subject->text() != subject)
            m_subject->setText(subject);
        updateSubject();
        updateSubmit();
    });
    // The editor has no signal for the user's edits alone, so the comparison is what keeps a text
    // set from the model from being written back.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_viewModel && m_viewModel->commitDescription() != m_description->toPlainText())
            m_viewModel->setCommitDescription(m_description->toPlainText());
    });
    connect(viewModel, &ChangesPaneViewModel::commitDescriptionChanged, this, [this](const QString &description) {
        // Setting the text resets the cursor and the undo history, so an equal text is left alone.
        if (m_description->toPlainText() != description)
            m_description->setPlainText(description);
    });
    connect(viewModel, &ChangesPaneViewModel::isRecordingCommitChanged, this, &ChangesPaneCommit::updateSubmit);
    connect(viewModel, &ChangesPaneViewModel::isAmendChanged, this, &ChangesPaneCommit::updateSubmit);
    connect(viewModel, &ChangesPaneViewModel::isCommitAndPushChanged, this, &ChangesPaneCommit::updateSubmit);
    connect(viewModel, &ChangesPaneViewModel::repoStateChanged, this, &ChangesPaneCommit::repoStateChanged);
    connect(viewModel, &ChangesPaneViewModel::pendingAmendPushConfirmationChanged, this,
            &ChangesPaneCommit::pendingAmendPushChanged);
    connect(m_submit, &QPushButton::clicked, viewModel, &ChangesPaneViewModel::commit);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    // A form built during a merge starts with the option disabled but its value as the model has
    // it; only repoStateChanged turns it off.
    m_push->setEnabled(m_wasClean);
    m_push->setToolTip(m_wasClean ? QString() : localized(u"Push is disabled during merge/rebase/cherry-pick"_s));
    updateSubmit();
    // A question already waiting when the form appears is asked now.
    if (viewModel->pendingAmendPushConfirmation())
        pendingAmendPushChanged(true);
}

// Reads back the palette that updateSubject writes, so it is the colour on screen.
QColor ChangesPaneCommit::counterColor() const { return m_counter->palette().color(QPalette::WindowText); }

QColor ChangesPaneCommit::subjectTextColor() const { return m_subject->palette().color(QPalette::Text); }

void ChangesPaneCommit::repoStateChanged()
{
    const bool clean = isClean(m_viewModel->repoState());
    m_push->setEnabled(clean);
    m_push->setToolTip(clean ? QString() : localized(u"Push is disabled during merge/rebase/cherry-pick"_s));
    // Only a change into a merge, rebase or the like turns the option off; it never comes back on
    // by itself.
    if (m_wasClean && !clean && m_viewModel->isCommitAndPush())
        m_viewModel->setCommitAndPush(false);
    // Stored last, as the test above needs the state before this change. Going from a merge to a
    // rebase it is already false, and the option is not touched again.
    m_wasClean = clean;
}

// Works from the model's subject, not the field's text. With 75 characters the counter reads 75/72
// in the mod colour while the subject keeps its normal one; from 81 on both take the del colour.
void ChangesPaneCommit::updateSubject()
{
    const ThemeTokens &tokens = tokensOf(this);
    const qsizetype length = subjectLength(m_viewModel->commitSubject());
    m_counter->setText(localizedFormat(u"%lld/72"_s, {qint64(length)}));
    const SubjectLength kind = subjectLengthKind(length);
    QPalette counterColours = m_counter->palette();
    counterColours.setColor(QPalette::WindowText, kind == SubjectLength::farOverLimit ? tokens.del
                                                   : kind == SubjectLength::overLimit ? tokens.mod
                                                                                       : tokens.fg3);
    m_counter->setPalette(counterColours);
    QPalette subjectColours = m_subject->palette();
    // The normal colour comes from the form's palette, because the field's own may still hold the
    // warning colour of a longer subject.
    subjectColours.setColor(QPalette::Text, kind == SubjectLength::farOverLimit ? tokens.del : palette().color(QPalette::Text));
    m_subject->setPalette(subjectColours);
}

// Title and state are both asked from the model, so this has to run after a change of the subject,
// of either option or of the recording flag; each has a connection that leads here.
void ChangesPaneCommit::updateSubmit()
{
    m_submit->setText(m_viewModel->commitButtonTitle());
    // One commit at a time: the button waits until the commit it started is made, not for its push.
    m_submit->setEnabled(!m_viewModel->isSubjectEmpty() && !m_viewModel->isRecordingCommit());
}

// Follows the model's flag in both directions: true opens the question, false withdraws it and
// tells the model not to push.
void ChangesPaneCommit::pendingAmendPushChanged(bool pending)
{
    // The model announces every write of the flag, an equal one included.
    if (pending == m_pendingShown)
        return;
    // Written before the calls below: cancelAmendPush clears the flag once more, which the model
    // announces, and that nested call has to end at the test above.
    m_pendingShown = pending;
    if (!pending) {
        // However the question went away, the waiting commit learns it is not to publish; after
        // Continue or Cancel this only clears the flag again.
        m_viewModel->cancelAmendPush();
        // A question still on screen was answered elsewhere (the tab closed, say).
        if (m_alert && m_alert->isVisible())
            m_alert->reject();
        return;
    }
    if (m_alert)
        return;
    // An answer may come after the model is destroyed; the captured QPointer is null by then,
    // where a plain pointer would dangle.
    const QPointer<ChangesPaneViewModel> model(m_viewModel);
    m_alert = openDestructiveAlert(
        this, localized(u"Force Push Required"_s),
        localized(u"The commit you're amending was already pushed. Pushing will require a force push, which can discard a colleague's work. Continue?"_s),
        localized(u"Continue"_s),
        [model] {
            if (model)
                model->confirmAmendPush();
        },
        [model] {
            if (model)
                model->cancelAmendPush();
        });
    m_alert->setObjectName(u"commit-form.force-push-alert"_s);
}

void ChangesPaneCommit::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    m_subject->setFont(themeFont(this, &ThemeFonts::body));
    m_counter->setFont(themeFont(this, &ThemeFonts::caption));
    m_description->setFont(themeFont(this, &ThemeFonts::commitMessage));
    QPalette descriptionColours = m_description->palette();
    descriptionColours.setColor(QPalette::PlaceholderText, tokens.fg3);
    m_description->setPalette(descriptionColours);
    // The label contrasts with the tint, as on a platform's prominent button. Disabled, the tint
    // fades into the form's background and the label with it. A style sheet draws the fill as it
    // is given (the platform style would lighten and desaturate it under the label).
    const QColor label = ColorContrast::labelOn(tokens.add);
    // Pressing shifts the fill away from the label's colour, so the label stays readable: under a
    // white label the fill darkens, under another it lightens.
    const QColor away = label == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    // Translucent colours are blended here, before they reach the style sheet, because name()
    // writes #rrggbb and drops the alpha.
    const QColor pressed = ColorContrast::over(withOpacity(away, 0.12), tokens.add);
    const QColor focus = ColorContrast::over(withOpacity(label, 0.6), tokens.add);
    const QColor fadedFill = ColorContrast::over(withOpacity(tokens.add, 0.45), palette().color(QPalette::Window));
    // The label is chosen anew for the faded fill, which can lie so much nearer to the window's
    // colour that the other label contrasts better; only then is it faded by half.
    const QColor fadedLabel = ColorContrast::over(withOpacity(ColorContrast::labelOn(fadedFill), 0.5), fadedFill);
    // The border normally has the colour of the fill and is not seen as a line; focus makes it 2
    // px wide in a colour nearer to the label's.
    m_submit->setStyleSheet(
        u"QPushButton { background-color: %1; color: %2; border: 1px solid %1; border-radius: 4px; }"
        u" QPushButton:pressed { background-color: %3; border-color: %3; }"
        u" QPushButton:focus { border: 2px solid %4; }"
        u" QPushButton:disabled { background-color: %5; color: %6; border-color: %5; }"_s.arg(
            tokens.add.name(), label.name(), pressed.name(), focus.name(), fadedFill.name(), fadedLabel.name()));
    // The counter and subject colours were taken from the previous theme's tokens and have to be
    // worked out again.
    updateSubject();
    // The outline reads its colour while painting, so a repaint is enough.
    m_descriptionBox->update();
}
