/*
 * Builds the general settings form and ties each field to the view model in both directions. User
 * input goes through signals that programmatic changes do not raise, straight into the model's
 * setters. A change in the model comes back through showModel, which refreshes the whole form,
 * except that the fetch interval has a path of its own because its text may be half typed. Pickers
 * are read and matched by the value stored with each entry, not by the label. Without a model the
 * form is laid out but neither filled nor connected.
 */
#include "Views/Settings/GeneralSettingsTab.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/GeneralSettingsViewModel.h"

#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Each entry pairs the text shown with the value stored. select finds an entry by that value, so
// labels can be translated freely.
QComboBox *makePicker(const QString &objectName, const QList<std::pair<QString, QVariant>> &entries,
                      QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setObjectName(objectName);
    for (const auto &[text, value] : entries)
        picker->addItem(text, value);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// The entry whose value equals the field; none when no entry does.
void select(QComboBox *picker, const QVariant &value) { picker->setCurrentIndex(picker->findData(value)); }

// setText moves the cursor to the end. As each keystroke in the message fields comes back through
// the model to showModel, rewriting equal text would throw the cursor out of the middle of a word
// being corrected.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(GeneralSettingsViewModel *model, QWidget *parent)
    : SettingsForm(parent), m_model(model)
{
    setObjectName(u"settings.general.form"_s);

    // Language names are shown in their own language, whatever the interface's.
    m_language = makePicker(u"settings.general.language-picker"_s,
                            {{u"English"_s, u"en"_s}, {u"简体中文"_s, u"zh-Hans"_s}}, this);
    m_interval = new QLineEdit(this);
    m_interval->setObjectName(u"settings.general.auto-fetch-interval"_s);
    m_interval->setFixedWidth(96);
    m_interval->setAlignment(Qt::AlignRight);
    m_autoPrune = new QCheckBox(this);
    m_autoPrune->setObjectName(u"settings.general.auto-prune-toggle"_s);
    // The box has no text of its own, its label being a separate one in the row, so assistive
    // tools need a name from here.
    m_autoPrune->setAccessibleName(localized(u"Auto-Prune"_s));

    m_branchSpace = makePicker(u"settings.general.branch-space-picker"_s,
                               {{localized(u"Hyphen (-)"_s), u"-"_s},
                                {localized(u"Underscore (_)"_s), u"_"_s},
                                {localized(u"Dot (.)"_s), u"."_s}},
                               this);

    m_initMessage = new QLineEdit(this);
    m_initMessage->setObjectName(u"settings.general.init-message-field"_s);
    m_initDescription = new QLineEdit(this);
    m_initDescription->setObjectName(u"settings.general.init-desc-field"_s);
    QList<std::pair<QString, QVariant>> files;
    // The raw value is both the text to translate and the data, so what the picker hands back is
    // the same in every language.
    for (EmptyRepoInitFile file : allEmptyRepoInitFiles())
        files.append({localized(rawValue(file)), rawValue(file)});
    m_initFile = makePicker(u"settings.general.init-file-picker"_s, files, this);

    QList<std::pair<QString, QVariant>> sizes;
    // The data is the bare number of megabytes. A model value between the steps, say 15, matches
    // no entry: the picker goes blank and the model keeps its 15.
    for (qint64 megabytes : {1, 2, 5, 10, 20, 50, 100})
        sizes.append({localizedFormat(u"%lld MB"_s, {megabytes}), megabytes});
    m_largeFileSize = makePicker(u"settings.general.large-file-size-picker"_s, sizes, this);
    QList<std::pair<QString, QVariant>> lines;
    // Gives 10, 15, 20, 25 and 30. The data counts thousands, so "15K lines" carries 15 and not
    // 15000.
    for (qint64 thousands = 10; thousands <= 30; thousands += 5)
        lines.append({localizedFormat(u"%lldK lines"_s, {thousands}), thousands});
    m_largeFileLines = makePicker(u"settings.general.large-file-lines-picker"_s, lines, this);

    QFormLayout *general = addSection();
    addRow(general, localized(u"Language"_s), m_language);
    QFormLayout *fetching = addSection();
    addRow(fetching, localized(u"Auto-Fetch Interval (min)"_s), m_interval);
    addRow(fetching, localized(u"Auto-Prune"_s), m_autoPrune);
    QFormLayout *branches = addSection(localized(u"Branch Creation"_s));
    addRow(branches, localized(u"Replace spaces with"_s), m_branchSpace);
    QFormLayout *cloneInit = addSection(localized(u"Clone & Init"_s));
    addRow(cloneInit, localized(u"Init commit message"_s), m_initMessage, FieldWidth::fill);
    addRow(cloneInit, localized(u"Init commit description"_s), m_initDescription, FieldWidth::fill);
    addRow(cloneInit, localized(u"Initial file for empty repos"_s), m_initFile);
    QFormLayout *diff = addSection(localized(u"Diff"_s));
    addRow(diff, localized(u"Large file threshold"_s), m_largeFileSize);
    addRow(diff, localized(u"Large file line limit"_s), m_largeFileLines);
    finish();

    if (!m_model)
        return;
    showModel();

    // Only what the user does writes the model (activated, edited, clicked): showing a value
    // must never write it back.
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_model->setLanguage(m_language->itemData(index).toString()); });
    // Each keystroke that leaves a whole number is stored at once: typing "15" sets 1 and then 15.
    // An empty field or a lone minus does not parse, and the model keeps the last number. The
    // locale must be the one showInterval writes with, or digit grouping it put in might not read
    // back.
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const qint64 minutes = QLocale().toLongLong(text.trimmed(), &ok);
        if (ok)
            m_model->setAutoFetchInterval(minutes);
    });
    // Text that does not read as a number is replaced by the value it left unchanged.
    connect(m_interval, &QLineEdit::editingFinished, this, &GeneralSettingsTab::showInterval);
    // toggled would fire for setChecked in showModel too; clicked comes from the user alone.
    connect(m_autoPrune, &QCheckBox::clicked, this, [this](bool checked) { m_model->setAutoPrune(checked); });
    connect(m_branchSpace, &QComboBox::activated, this, [this](int index) {
        m_model->setBranchSpaceReplacement(m_branchSpace->itemData(index).toString());
    });
    connect(m_initMessage, &QLineEdit::textEdited, m_model, &GeneralSettingsViewModel::setEmptyRepoInitMessage);
    connect(m_initDescription, &QLineEdit::textEdited, m_model, &GeneralSettingsViewModel::setEmptyRepoInitDesc);
    connect(m_initFile, &QComboBox::activated, this, [this](int index) {
        // The conversion may give nothing, in which case the model is left as it is.
        if (const auto file = emptyRepoInitFileFromRawValue(m_initFile->itemData(index).toString()))
            m_model->setEmptyRepoInitFile(*file);
    });
    connect(m_largeFileSize, &QComboBox::activated, this, [this](int index) {
        m_model->setLargeFileSizeMB(m_largeFileSize->itemData(index).toLongLong());
    });
    connect(m_largeFileLines, &QComboBox::activated, this, [this](int index) {
        m_model->setLargeFileLineCountK(m_largeFileLines->itemData(index).toLongLong());
    });

    // The braced list works only while all these signals have the same signature; one with another
    // needs its own connect. The interval's signal is left out on purpose, since it must not
    // always rewrite its field.
    for (auto changed :
         {&GeneralSettingsViewModel::languageChanged, &GeneralSettingsViewModel::autoPruneChanged,
          &GeneralSettingsViewModel::branchSpaceReplacementChanged, &GeneralSettingsViewModel::largeFileSizeMBChanged,
          &GeneralSettingsViewModel::largeFileLineCountKChanged, &GeneralSettingsViewModel::emptyRepoInitMessageChanged,
          &GeneralSettingsViewModel::emptyRepoInitDescChanged, &GeneralSettingsViewModel::emptyRepoInitFileChanged})
        connect(m_model, changed, this, &GeneralSettingsTab::showModel);
    connect(m_model, &GeneralSettingsViewModel::autoFetchIntervalChanged, this, [this] {
        // While the user types, the text already reads as the new value: leave it alone.
        bool ok = false;
        // Numbers are compared, not texts: "07" stays as typed while the model holds 7. When the
        // model holds another number than the field, the field is rewritten.
        const qint64 typed = QLocale().toLongLong(m_interval->text().trimmed(), &ok);
        if (!ok || typed != m_model->autoFetchInterval())
            showInterval();
    });
}

// Refreshes every field, whichever one changed, and also runs in the midst of the user's own edit,
// when the model answers a setter. So it must leave a field that is already right undisturbed and
// raise none of the signals that write to the model.
void GeneralSettingsTab::showModel()
{
    if (!m_model)
        return;
    select(m_language, m_model->language());
    showInterval();
    m_autoPrune->setChecked(m_model->autoPrune());
    select(m_branchSpace, m_model->branchSpaceReplacement());
    setTextKeepingCursor(m_initMessage, m_model->emptyRepoInitMessage());
    setTextKeepingCursor(m_initDescription, m_model->emptyRepoInitDesc());
    select(m_initFile, rawValue(m_model->emptyRepoInitFile()));
    select(m_largeFileSize, m_model->largeFileSizeMB());
    select(m_largeFileLines, m_model->largeFileLineCountK());
}

// Also runs when editing ends and then tidies the field: "07" becomes "7", and "abc" gives way to
// the last number the model took.
void GeneralSettingsTab::showInterval()
{
    if (m_model)
        setTextKeepingCursor(m_interval, QLocale().toString(m_model->autoFetchInterval()));
}
