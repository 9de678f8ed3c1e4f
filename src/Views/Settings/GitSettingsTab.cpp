#include "Views/Settings/GitSettingsTab.h"

#include "Services/LocalizationManager.h"
#include "Support/ShellQuoting.h"
#include "ViewModels/GitSettingsViewModel.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/Settings/SettingsPathRow.h"

#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Where Debian installs git, ssh and gpg.
const QString programsFolder = u"/usr/bin"_s;

QLineEdit *makeField(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(title);
    return field;
}

void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

// A key whose read failed shows no value and takes no edit: what it holds in git is unknown.
void showAvailability(QWidget *control, QLineEdit *field, bool unavailable)
{
    control->setEnabled(!unavailable);
    field->setPlaceholderText(unavailable ? localized(u"Unavailable"_s) : QString());
}

} // namespace

GitSettingsTab::GitSettingsTab(GitSettingsViewModel *model, FileChooser chooser, QWidget *parent)
    : SettingsForm(parent), m_model(model), m_chooser(std::move(chooser))
{
    setObjectName(u"settings.git.form"_s);

    m_binaryPicker = new QComboBox(this);
    m_binaryPicker->setObjectName(u"settings.git.binary-picker"_s);
    m_binaryPicker->setAccessibleName(localized(u"Git Instance"_s));
    m_binaryPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_name = makeField(u"settings.git.name-field"_s, localized(u"User Name"_s), this);
    m_email = makeField(u"settings.git.email-field"_s, localized(u"User Email"_s), this);
    m_defaultBranch = makeField(u"settings.git.default-branch-field"_s, localized(u"Default Branch"_s), this);
    m_sshCommand = new SettingsPathRow(localized(u"SSH Command"_s), programsFolder, m_chooser, this);
    m_sshCommand->setObjectName(u"settings.git.ssh-command-row"_s);
    // git runs core.sshCommand through the shell: a chosen file is one word, whatever its name.
    // What the user types stays as typed: it is their own command line.
    m_sshCommand->setChosenPathFormat(shellQuoted);
    m_globalExcludes = new SettingsPathRow(localized(u"Global Excludes"_s), QDir::homePath(), m_chooser, this);
    m_globalExcludes->setObjectName(u"settings.git.global-excludes-row"_s);

    QFormLayout *binary = addSection(localized(u"Git Binary"_s));
    addRow(binary, localized(u"Git Instance"_s), m_binaryPicker);
    m_binaryErrorText = addHint(binary, QString());
    m_binaryErrorText->setObjectName(u"settings.git.binary-error-text"_s);
    m_binaryErrorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_binaryErrorText->setFont(textStyleFont(TextStyle::callout));
    setErrorColour(m_binaryErrorText);
    m_binaryErrorText->hide();
    QFormLayout *identity = addSection(localized(u"Identity"_s));
    addRow(identity, localized(u"User Name"_s), m_name, FieldWidth::fill);
    addRow(identity, localized(u"User Email"_s), m_email, FieldWidth::fill);
    QFormLayout *defaults = addSection(localized(u"Defaults"_s));
    addRow(defaults, localized(u"Default Branch"_s), m_defaultBranch, FieldWidth::fill);
    QFormLayout *ssh = addSection(localized(u"SSH"_s));
    addRow(ssh, m_sshCommand->label(), m_sshCommand, FieldWidth::fill);
    addRow(ssh, m_globalExcludes->label(), m_globalExcludes, FieldWidth::fill);
    m_errorText = addErrorSection(u"settings.git.error-text"_s);
    finish();

    showBinaries();
    if (!m_model)
        return;
    showModel();

    // Only what the user does writes the model: showing a value never writes it back.
    connect(m_binaryPicker, &QComboBox::activated, this, [this](int index) {
        if (m_model)
            m_model->setSelectedBinaryPath(m_binaryPicker->itemData(index).toString());
    });
    connect(m_name, &QLineEdit::textEdited, m_model, &GitSettingsViewModel::setUserName);
    connect(m_email, &QLineEdit::textEdited, m_model, &GitSettingsViewModel::setUserEmail);
    connect(m_defaultBranch, &QLineEdit::textEdited, m_model, &GitSettingsViewModel::setDefaultBranch);
    connect(m_sshCommand, &SettingsPathRow::textEdited, m_model, &GitSettingsViewModel::setSshCommand);
    connect(m_globalExcludes, &SettingsPathRow::textEdited, m_model, &GitSettingsViewModel::setGlobalExcludes);

    for (auto changed : {&GitSettingsViewModel::userNameChanged, &GitSettingsViewModel::userEmailChanged,
                         &GitSettingsViewModel::defaultBranchChanged, &GitSettingsViewModel::sshCommandChanged,
                         &GitSettingsViewModel::globalExcludesChanged, &GitSettingsViewModel::errorMessageChanged,
                         &GitSettingsViewModel::unavailableKeysChanged})
        connect(m_model, changed, this, &GitSettingsTab::showModel);
    connect(m_model, &GitSettingsViewModel::availableBinariesChanged, this, &GitSettingsTab::showBinaries);
    connect(m_model, &GitSettingsViewModel::selectedBinaryPathChanged, this, &GitSettingsTab::showSelectedBinary);
    connect(m_model, &GitSettingsViewModel::missingBinaryPathChanged, this, [this] {
        showSelectedBinary();
        showModel();
    });
}

void GitSettingsTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    // The selection present when the tab first appears is not a choice made in it.
    if (m_watchingSelection || !m_model)
        return;
    m_watchingSelection = true;
    connect(m_model, &GitSettingsViewModel::selectedBinaryPathChanged, this, &GitSettingsTab::selectionChanged);
}

void GitSettingsTab::showModel()
{
    if (!m_model)
        return;
    const auto shown = [this](const char *key, const QString &value) {
        return m_model->isUnavailable(QString::fromLatin1(key)) ? QString() : value;
    };
    setTextKeepingCursor(m_name, shown("user.name", m_model->userName()));
    setTextKeepingCursor(m_email, shown("user.email", m_model->userEmail()));
    setTextKeepingCursor(m_defaultBranch, shown("init.defaultBranch", m_model->defaultBranch()));
    m_sshCommand->setText(shown("core.sshCommand", m_model->sshCommand()));
    m_globalExcludes->setText(shown("core.excludesfile", m_model->globalExcludes()));
    showAvailability(m_name, m_name, m_model->isUnavailable(u"user.name"_s));
    showAvailability(m_email, m_email, m_model->isUnavailable(u"user.email"_s));
    showAvailability(m_defaultBranch, m_defaultBranch, m_model->isUnavailable(u"init.defaultBranch"_s));
    showAvailability(m_sshCommand, m_sshCommand->field(), m_model->isUnavailable(u"core.sshCommand"_s));
    showAvailability(m_globalExcludes, m_globalExcludes->field(), m_model->isUnavailable(u"core.excludesfile"_s));
    // A refusal of the chosen executable stands under the picker, where the choice was made, not
    // at the end of a form taller than the window.
    const std::optional<QString> error = m_model->errorMessage();
    if (m_binaryRefusal != error)
        m_binaryRefusal.reset();
    // So does what every run of a missing executable says; the reads it failed say no more.
    const std::optional<QString> missing = m_model->missingBinaryText();
    const std::optional<QString> underPicker = m_binaryRefusal ? m_binaryRefusal : missing;
    m_binaryErrorText->setText(underPicker.value_or(QString()));
    m_binaryErrorText->setVisible(underPicker.has_value());
    showError(m_errorText, underPicker == error ? std::nullopt : error);
}

void GitSettingsTab::showBinaries()
{
    const QList<GitBinaryEntry> entries = m_model ? m_model->availableBinaries() : QList<GitBinaryEntry>();
    m_binaryPicker->clear();
    if (entries.isEmpty())
        m_binaryPicker->addItem(localized(u"Detecting..."_s), QString());
    for (const GitBinaryEntry &entry : entries)
        m_binaryPicker->addItem(entry.label, entry.path);
    m_binaryPicker->addItem(localized(u"Custom..."_s), customMarker.toString());
    showSelectedBinary();
}

void GitSettingsTab::showSelectedBinary()
{
    // A path no entry carries shows no selection; the model keeps it. One with nothing there is
    // named in the picker.
    const std::optional<QString> missing = m_model ? m_model->missingBinaryPath() : std::nullopt;
    m_binaryPicker->setPlaceholderText(missing ? localizedFormat(u"%@ was not found"_s, {*missing}) : QString());
    m_binaryPicker->setCurrentIndex(m_binaryPicker->findData(m_model ? m_model->selectedBinaryPath() : QString()));
}

void GitSettingsTab::selectionChanged()
{
    if (!m_model)
        return;
    const QString value = m_model->selectedBinaryPath();
    if (value != customMarker) {
        m_previousBinaryPath = value;
        return;
    }
    const QPointer self(this);
    const QString path = m_chooser ? m_chooser(this, localized(u"Select a git executable"_s), programsFolder, QString())
                                   : QString();
    // The settings window may have gone while the dialog was open.
    if (!self || !m_model)
        return;
    if (path.isEmpty()) {
        restoreSelection();
        return;
    }
    // Not awaited: the picker stays on "Custom..." while the file is probed.
    chooseCustomBinary(path);
}

QCoro::Task<> GitSettingsTab::chooseCustomBinary(QString path)
{
    QPointer self(this);
    QPointer model = m_model;
    co_await model->selectCustomBinary(path);
    // A file that is no git leaves the marker selected, and the marker must never be applied.
    if (self && model && model->selectedBinaryPath() == customMarker) {
        m_binaryRefusal = model->errorMessage();
        showModel();
        restoreSelection();
    }
}

void GitSettingsTab::restoreSelection()
{
    QString value = m_previousBinaryPath;
    if (value.isEmpty() && !m_model->availableBinaries().isEmpty())
        value = m_model->availableBinaries().first().path;
    m_model->setSelectedBinaryPath(value);
}
