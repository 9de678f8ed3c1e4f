/*
 * Keeps two text fields, the buttons and the error banner in step with a model that is asked to do
 * the creating. Typing goes to the model's setters, its change signals bring the whole state back
 * through one refresh, and the confirming button calls create(). The model ends the sheet by
 * requesting its close. Without a model the fields show but nothing is wired to them.
 */
#include "Views/Welcome/InitRepositorySheet.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/InitSheetModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TovikTextField.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// setText() puts the cursor at the end. When the model hands back what was just typed, the field
// already holds it, so it is left alone and the cursor stays in the middle of the text.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

InitRepositorySheet::InitRepositorySheet(InitSheetModel *model, FileChooser folderChooser, QWidget *parent)
    : RepositorySheetDialog(localized(u"Initialize Repository"_s), localized(u"Create a new Git repository"_s),
                            localized(u"Create"_s), parent),
      m_model(model), m_chooser(std::move(folderChooser)), m_directory(new TovikTextField(this)),
      m_branch(new TovikTextField(this)),
      m_browse(new TButton(localized(u"Browse..."_s), TButtonKind::ghost, this))
{
    m_directory->setPlaceholderText(u"/path/to/directory"_s);
    m_directory->setAccessibleName(localized(u"Repository directory path"_s));
    m_branch->setPlaceholderText(localized(u"Uses git default"_s));
    m_branch->setAccessibleName(localized(u"Initial branch name"_s));
    m_browse->setButtonSize(TButtonSize::small);
    // Keeps Return on the confirming button: an auto-default button becomes the dialog's default
    // when it gets the focus.
    m_browse->setAutoDefault(false);
    m_browse->setAccessibleName(localized(u"Browse for directory"_s));
    cancelButton()->setAccessibleName(localized(u"Cancel initialize"_s));
    confirmButton()->setAccessibleName(localized(u"Create repository"_s));

    auto *directory = new QHBoxLayout;
    directory->setSpacing(6);
    directory->addWidget(m_directory, 1);
    directory->addWidget(m_browse);
    addFieldRow(localized(u"Directory:"_s), directory);
    addFieldRow(localized(u"Initial branch:"_s), m_branch);

    connect(m_browse, &QPushButton::clicked, this, &InitRepositorySheet::chooseDirectory);
    if (!m_model)
        return;
    // textEdited fires for the user's typing but not for setText(), so a refresh from the model is
    // not sent back to it.
    connect(m_directory, &QLineEdit::textEdited, m_model, &InitSheetModel::setDirectoryPath);
    connect(m_branch, &QLineEdit::textEdited, m_model, &InitSheetModel::setInitialBranch);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_model && m_model->canCreate())
            m_model->create();
    });
    for (auto changed : {&InitSheetModel::directoryPathChanged, &InitSheetModel::initialBranchChanged,
                         &InitSheetModel::isCreatingChanged, &InitSheetModel::canCreateChanged,
                         &InitSheetModel::errorMessageChanged})
        connect(m_model, changed, this, &InitRepositorySheet::showModel);
    // done() does not pass through reject(), which refuses while the sheet is busy, so the model
    // can close it during its work.
    connect(m_model, &InitSheetModel::closeRequested, this, [this] { done(QDialog::Accepted); });
    showModel();
}

InitSheetModel *InitRepositorySheet::model() const { return m_model; }

void InitRepositorySheet::showEvent(QShowEvent *event)
{
    RepositorySheetDialog::showEvent(event);
    m_directory->setFocus(Qt::OtherFocusReason);
}

void InitRepositorySheet::showModel()
{
    if (!m_model)
        return;
    setTextKeepingCursor(m_directory, m_model->directoryPath());
    setTextKeepingCursor(m_branch, m_model->initialBranch());
    confirmButton()->setEnabled(m_model->canCreate());
    setBusy(m_model->isCreating());
    spinner()->setVisible(m_model->isCreating());
    showError(m_model->errorMessage());
}

void InitRepositorySheet::chooseDirectory()
{
    if (!m_chooser || !m_model)
        return;
    // After the chooser returns this pointer is tested first, since m_model is a member of the
    // sheet and cannot be read once the sheet is gone.
    const QPointer self(this);
    const QString path = m_chooser(this, localized(u"Choose Directory"_s), QString(), QString());
    // The sheet may have gone while the dialog was open.
    if (self && m_model && !path.isEmpty())
        m_model->setDirectoryPath(path);
}
