/*
 * Pairs a line edit with a button that fills it through the file chooser passed in. Typing and
 * choosing both end in textEdited, while setText stays silent, so an owner can write the model's
 * value back without a loop.
 */
#include "Views/Settings/SettingsPathRow.h"

#include "Services/LocalizationManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

SettingsPathRow::SettingsPathRow(const QString &label, const QString &startDir, FileChooser chooser,
                                 QWidget *parent)
    : QWidget(parent), m_label(label), m_startDir(startDir), m_chooser(std::move(chooser)),
      m_field(new QLineEdit(this)), m_browse(new QPushButton(localized(u"Browse"_s), this))
{
    m_field->setObjectName(u"settings.path-row.text."_s + label);
    m_field->setAccessibleName(label);
    m_browse->setObjectName(u"settings.path-row.browse."_s + label);
    m_browse->setFlat(true);
    // Push buttons in a dialog are auto-default and could take Return from the dialog's default
    // button.
    m_browse->setAutoDefault(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_browse, 0, Qt::AlignVCenter);
    // Focus given to the row, for instance by a form label whose buddy it is, lands in the text
    // field.
    setFocusProxy(m_field);

    connect(m_field, &QLineEdit::textEdited, this, &SettingsPathRow::textEdited);
    connect(m_browse, &QPushButton::clicked, this, &SettingsPathRow::browse);
}

QString SettingsPathRow::text() const { return m_field->text(); }

void SettingsPathRow::setText(const QString &text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

void SettingsPathRow::setChosenPathFormat(std::function<QString(const QString &)> format)
{
    m_format = std::move(format);
}

void SettingsPathRow::browse()
{
    // Calling an empty std::function would throw, so without a chooser the button does nothing.
    if (!m_chooser)
        return;
    // No caption and no filter: the dialog's own title, and any file may be chosen.
    const QPointer self(this);
    const QString path = m_chooser(this, QString(), m_startDir, QString());
    // The settings window may have gone while the dialog was open.
    if (!self || path.isEmpty())
        return;
    const QString text = m_format ? m_format(path) : path;
    m_field->setText(text);
    // QLineEdit emits its own textEdited only for typing, so a chosen path is reported by hand, in
    // its formatted form.
    Q_EMIT textEdited(text);
}
