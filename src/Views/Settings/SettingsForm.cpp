/*
 * Builds a scrolling column of titled panels and keeps the colours of chosen labels in step with
 * the theme. Each section is nested two deep under the content widget: an outer widget with the
 * optional header, and inside it a panel carrying the layout handed back to the caller. sectionOf
 * climbs that nesting again, so it and addPanel must change together. Coloured labels are
 * remembered in two lists, which recolourLabels goes through when the theme observer calls it.
 * Sections appear in the order they are added, and finish comes after the last of them.
 */
#include "Views/Settings/SettingsForm.h"

#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Settings/SettingsSectionPanel.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kOuterMargin = 20;
constexpr int kSectionSpacing = 18;
constexpr int kPanelPadding = 12;

} // namespace

SettingsForm::SettingsForm(QWidget *parent) : QScrollArea(parent), m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // With no horizontal bar, content wider than the viewport is cut off, so long texts have to
    // wrap.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    m_column->setSpacing(kSectionSpacing);
    // QScrollArea wants the content's layout installed before this call. It takes ownership of
    // m_content and turns on its background fill, which the role set below relies on.
    setWidget(m_content);
    // The form sits on the window's colour, not on a view's base colour.
    viewport()->setBackgroundRole(QPalette::Window);
    m_content->setBackgroundRole(QPalette::Window);
    new ThemeObserver(this, [this] { recolourLabels(); });
}

// Returns the inner panel without a layout; the caller installs exactly one on it.
QWidget *SettingsForm::addPanel(const QString &header)
{
    auto *section = new QWidget(m_content);
    auto *sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(6);
    if (!header.isEmpty()) {
        auto *label = new QLabel(header, section);
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setContentsMargins(4, 0, 0, 0);
        sectionColumn->addWidget(label);
    }
    auto *panel = new SettingsSectionPanel(section);
    sectionColumn->addWidget(panel);
    m_column->addWidget(section);
    return panel;
}

QFormLayout *SettingsForm::addSection(const QString &header)
{
    // Constructing the layout on the panel makes the panel its parentWidget(), the first step
    // sectionOf takes.
    auto *form = new QFormLayout(addPanel(header));
    form->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    return form;
}

QVBoxLayout *SettingsForm::addColumnSection(const QString &header)
{
    auto *column = new QVBoxLayout(addPanel(header));
    column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    column->setSpacing(8);
    return column;
}

void SettingsForm::addRow(QFormLayout *section, const QString &label, QWidget *field, FieldWidth width)
{
    // Made without a parent: the form layout moves the label and the field to its panel.
    auto *labelWidget = new QLabel(label);
    labelWidget->setTextFormat(Qt::PlainText);
    labelWidget->setBuddy(field);
    if (width == FieldWidth::fill) {
        section->addRow(labelWidget, field);
        return;
    }
    // The form stretches fields that are not fixed in width, so the field goes into a nested
    // layout whose stretch takes the spare width and pushes it to the right.
    auto *trailing = new QHBoxLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->addStretch(1);
    trailing->addWidget(field);
    section->addRow(labelWidget, trailing);
}

QLabel *SettingsForm::addHint(QFormLayout *section, const QString &text)
{
    auto *hint = new QLabel(text);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(textStyleFont(TextStyle::caption));
    setForeground(hint, ForegroundLevel::secondary);
    // A row made of one widget spans both columns, so the hint wraps at the full width of the
    // form.
    section->addRow(hint);
    return hint;
}

void SettingsForm::setForeground(QLabel *label, ForegroundLevel level)
{
    // A label has one entry here: setting it to primary and later to secondary changes the level
    // in place instead of leaving two that compete.
    for (auto &[styled, styledLevel] : m_styledLabels) {
        if (styled == label) {
            styledLevel = level;
            recolourLabels();
            return;
        }
    }
    m_styledLabels.append({label, level});
    recolourLabels();
}

void SettingsForm::recolourLabels()
{
    // From the form's palette: a label's own already holds the colour set last.
    for (const auto &[label, level] : std::as_const(m_styledLabels)) {
        // A destroyed label leaves a null pointer in the list, which is skipped.
        if (!label)
            continue;
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, foregroundStyle(palette(), level));
        label->setPalette(colours);
    }
    // Runs after the loop above, so a label in both lists ends up in the error colour.
    for (const QPointer<QLabel> &label : std::as_const(m_errorLabels)) {
        if (label)
            ThemePainting::setTextColor(label, errorColor(this));
    }
}

void SettingsForm::setErrorColour(QLabel *label)
{
    m_errorLabels.append(label);
    ThemePainting::setTextColor(label, errorColor(this));
}

QLabel *SettingsForm::addErrorSection(const QString &objectName)
{
    QVBoxLayout *column = addColumnSection();
    auto *text = new QLabel;
    text->setObjectName(objectName);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(textStyleFont(TextStyle::callout));
    column->addWidget(text);
    setErrorColour(text);
    // Hides the outer widget, not just the text, so that no empty panel or gap shows before
    // showError gets a message.
    sectionOf(column)->hide();
    return text;
}

void SettingsForm::showError(QLabel *errorText, const std::optional<QString> &message)
{
    errorText->setText(message.value_or(QString()));
    // Finds the section from the label alone, which works only for a label placed directly in its
    // panel's layout, as addErrorSection does.
    sectionOf(errorText->parentWidget()->layout())->setVisible(message.has_value());
}

QColor SettingsForm::errorColor(const QWidget *widget) { return ThemePainting::tokensOf(widget).del; }

QWidget *SettingsForm::sectionOf(QLayout *sectionLayout)
{
    // A section is the panel that holds the layout, inside the widget that also holds the header.
    return sectionLayout->parentWidget()->parentWidget();
}

void SettingsForm::finish() { m_column->addStretch(1); }
