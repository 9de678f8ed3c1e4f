/*
 * Lets a typed path through only when something is left after trimming spaces and tabs. The
 * field's text drives the Open button, and both Return in the field and a click on Open lead to
 * the same submit step, which closes the dialog and then hands the path on.
 */
#include "Views/Welcome/OpenPathSheet.h"

#include "Models/TextTrimming.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TextStyle.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

OpenPathSheet::OpenPathSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"open-path-sheet"_s);
    setWindowTitle(localized(u"Open Repository Path"_s));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto *title = new QLabel(localized(u"Open Repository Path"_s), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyleFont(TextStyle::headline));
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"path-text-field"_s);
    m_field->setPlaceholderText(u"/path/to/repo"_s);
    m_cancel = new QPushButton(localized(u"Cancel"_s), this);
    m_cancel->setObjectName(u"open-path-cancel"_s);
    m_cancel->setAutoDefault(false);
    m_open = new QPushButton(localized(u"Open"_s), this);
    m_open->setObjectName(u"open-path-confirm"_s);
    m_open->setDefault(true);
    // An empty field sends no textChanged at the start, so the button has to begin disabled.
    m_open->setEnabled(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_open->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    // Return in the field reaches the default button only while it is enabled.
    connect(m_field, &QLineEdit::returnPressed, this, &OpenPathSheet::submit);
    connect(m_open, &QPushButton::clicked, this, &OpenPathSheet::submit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Trims and tests again because Return in the field arrives even while Open is disabled. accept()
// hides the sheet, so the visibility test drops a second call should one Return reach both the
// field and the default button.
void OpenPathSheet::submit()
{
    const QString path = trimSpacesAndTabs(m_field->text());
    if (path.isEmpty() || !isVisible())
        return;
    // Closing comes first, so a receiver that shows another window does not do so under this modal
    // sheet.
    accept();
    Q_EMIT pathSubmitted(path);
}
