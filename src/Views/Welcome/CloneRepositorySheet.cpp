/*
 * Shows a clone model as a dialog and feeds the user's input back to it. Edits go from the fields
 * into the model, and the model's change signals run showModel, which copies its state into the
 * widgets. The model also decides when a clone may start, when the sheet closes and when the
 * empty-repository prompt is due. Model and prompt are held in QPointers, since either can
 * disappear before the sheet does.
 */
#include "Views/Welcome/CloneRepositorySheet.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/CloneSheetModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// QLineEdit::setText moves the cursor to the end. Typing in the middle of the URL comes back here
// through the model with the same text, and skipping the call leaves the cursor where the user is
// typing.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

CloneRepositorySheet::CloneRepositorySheet(CloneSheetModel *model, FileChooser saveChooser, QWidget *parent)
    : RepositorySheetDialog(localized(u"Clone Repository"_s), localized(u"Clone a remote repository to your machine"_s),
                            localized(u"Clone"_s), parent),
      m_model(model), m_chooser(std::move(saveChooser)), m_url(new TovikTextField(this)),
      m_destination(new TovikTextField(this)),
      m_browse(new TButton(localized(u"Browse..."_s), TButtonKind::ghost, this))
{
    m_url->setPlaceholderText(u"https://example.com/team/project.git"_s);
    m_url->setAccessibleName(localized(u"Repository URL"_s));
    m_destination->setPlaceholderText(u"/path/to/destination"_s);
    m_destination->setAccessibleName(localized(u"Clone destination path"_s));
    m_browse->setButtonSize(TButtonSize::small);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could open the
    // folder chooser instead of confirming.
    m_browse->setAutoDefault(false);
    m_browse->setAccessibleName(localized(u"Browse for destination folder"_s));
    cancelButton()->setAccessibleName(localized(u"Cancel clone"_s));
    confirmButton()->setAccessibleName(localized(u"Clone repository"_s));

    addFieldRow(localized(u"Repository URL:"_s), m_url);
    auto *destination = new QHBoxLayout;
    destination->setSpacing(6);
    destination->addWidget(m_destination, 1);
    destination->addWidget(m_browse);
    addFieldRow(localized(u"Destination:"_s), destination);

    connect(m_browse, &QPushButton::clicked, this, &CloneRepositorySheet::browse);
    // Without a model the sheet is still laid out, but its fields and confirm button are connected
    // to nothing.
    if (!m_model)
        return;
    // textEdited fires for the user's edits only, not for setText, so the refresh in showModel
    // does not echo back into the model.
    connect(m_url, &QLineEdit::textEdited, m_model, &CloneSheetModel::setUrlText);
    connect(m_destination, &QLineEdit::textEdited, m_model, &CloneSheetModel::setDestinationPath);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        // Asked again at the click, because the button's enabled state only mirrors the last
        // refresh.
        if (m_model && m_model->canClone())
            m_model->startClone();
    });
    // Which signal fired does not matter, since showModel reads the whole state each time.
    for (auto changed : {&CloneSheetModel::urlTextChanged, &CloneSheetModel::destinationPathChanged,
                         &CloneSheetModel::isCloningChanged, &CloneSheetModel::canCloneChanged,
                         &CloneSheetModel::errorMessageChanged})
        connect(m_model, changed, this, &CloneRepositorySheet::showModel);
    connect(m_model, &CloneSheetModel::showEmptyRepoPromptChanged, this, &CloneRepositorySheet::showPrompt);
    // Confirming does not close the sheet; it stays up during the clone until the model asks for
    // the close.
    connect(m_model, &CloneSheetModel::closeRequested, this, [this] { done(QDialog::Accepted); });
    // The model may already hold values, and no signal announces those, so the first fill is done
    // by hand.
    showModel();
}

CloneSheetModel *CloneRepositorySheet::model() const { return m_model; }

QMessageBox *CloneRepositorySheet::emptyRepoPrompt() const { return m_prompt; }

void CloneRepositorySheet::showEvent(QShowEvent *event)
{
    RepositorySheetDialog::showEvent(event);
    m_url->setFocus(Qt::OtherFocusReason);
}

// With a model, cancelling is left to it and the base handler is not run; the sheet then closes
// through closeRequested.
void CloneRepositorySheet::cancelRequested()
{
    if (m_model)
        m_model->cancel();
    else
        RepositorySheetDialog::cancelRequested();
}

void CloneRepositorySheet::showModel()
{
    if (!m_model)
        return;
    setTextKeepingCursor(m_url, m_model->urlText());
    setTextKeepingCursor(m_destination, m_model->destinationPath());
    confirmButton()->setEnabled(m_model->canClone());
    confirmButton()->setLoading(m_model->isCloning());
    // A clone from a remote that never answers can be stopped.
    setBusy(m_model->isCloning(), m_model->canCancel());
    // Passed on at every refresh, so that a message cleared in the model reaches the sheet as
    // well.
    showError(m_model->errorMessage());
}

void CloneRepositorySheet::showPrompt()
{
    // The signal reports a change in either direction, so the flag is checked, and a prompt that
    // is already open is not doubled.
    if (!m_model || !m_model->showEmptyRepoPrompt() || m_prompt)
        return;
    m_prompt = new QMessageBox(QMessageBox::Question, localized(u"Empty Repository"_s), m_model->emptyRepoPromptText(),
                               QMessageBox::NoButton, this);
    m_prompt->setTextFormat(Qt::PlainText);
    // The box deletes itself on closing, which nulls m_prompt and lets a later prompt open.
    m_prompt->setAttribute(Qt::WA_DeleteOnClose);
    m_prompt->setWindowModality(Qt::WindowModal);
    // "&" would mark a mnemonic: the title is shown as written.
    const QString initializeTitle = localized(u"Initialize & Push"_s);
    // "Initialize & Push" becomes "Initialize && Push", which Qt draws with a single "&". The
    // replacement works on a copy, because the accessible name needs the unescaped title.
    QPushButton *initialize = m_prompt->addButton(QString(initializeTitle).replace(u'&', u"&&"_s),
                                                  QMessageBox::AcceptRole);
    initialize->setAccessibleName(initializeTitle);
    m_prompt->addButton(localized(u"Cancel"_s), QMessageBox::RejectRole);
    m_prompt->setDefaultButton(initialize);
    connect(m_prompt, &QMessageBox::buttonClicked, this, [this, initialize](QAbstractButton *button) {
        if (!m_model)
            return;
        // Copied before the calls below, which may change the model's own value.
        const std::optional<QString> path = m_model->emptyRepoPath();
        // Without a path there is nothing to initialize, so even the accepting button then ends in
        // a dismissal.
        if (button == initialize && path)
            m_model->initializeAndPush(*path);
        else
            m_model->dismissEmptyRepoPrompt();
    });
    // Escape closes the alert like its Cancel.
    connect(m_prompt, &QDialog::rejected, this, [this] {
        // A click on Cancel can reach both this handler and the one above; the flag keeps a prompt
        // that was already dismissed from being dismissed twice.
        if (m_model && m_model->showEmptyRepoPrompt())
            m_model->dismissEmptyRepoPrompt();
    });
    m_prompt->open();
}

// The chosen path goes to the model and not to the field, which picks it up when
// destinationPathChanged runs showModel. An empty path changes nothing.
void CloneRepositorySheet::browse()
{
    if (!m_chooser || !m_model)
        return;
    const QPointer self(this);
    const QString path = m_chooser(this, localized(u"Choose Clone Destination"_s), m_model->suggestedFolderName(),
                                   QString());
    // The sheet may have gone while the dialog was open.
    if (self && m_model && !path.isEmpty())
        m_model->setDestinationPath(path);
}
