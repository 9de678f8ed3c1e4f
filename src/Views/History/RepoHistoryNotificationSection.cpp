/*
 * Shows how many files the working tree has changed and offers a button to the changes pane. The
 * content model's signal leads to refresh(), which takes the text from bannerText() and hides the
 * whole widget when there is none. Colours are handled apart from the text in applyColors(), so a
 * new count does not restyle anything.
 */
#include "Views/History/RepoHistoryNotificationSection.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

// Creates the widgets first, since applyColors() and refresh() at the end write to them.
RepoHistoryNotificationSection::RepoHistoryNotificationSection(ContentViewModel *content,
                                                               WorkspaceViewModel *workspace, QWidget *parent)
    : QWidget(parent), m_content(content), m_workspace(workspace)
{
    setObjectName(u"history.banner"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    const QFont callout = textStyleFont(TextStyle::callout);
    m_symbol = new TSymbol(u"exclamationmark.triangle.fill"_s, 13, this);
    m_symbol->setFixedSize(15, 15);
    m_text = new QLabel(this);
    m_text->setObjectName(u"history.banner.text"_s);
    m_text->setFont(callout);
    // Keeps the label from guessing whether its text is rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_goToChanges = new QPushButton(localized(u"Go to Changes"_s), this);
    m_goToChanges->setObjectName(u"workspace.go-to-changes"_s);
    m_goToChanges->setAccessibleName(m_goToChanges->text());
    m_goToChanges->setCursor(Qt::PointingHandCursor);
    QFont medium = callout;
    medium.setWeight(QFont::Medium);
    m_goToChanges->setFont(medium);
    row->addWidget(m_symbol);
    row->addWidget(m_text);
    row->addStretch(1);
    row->addWidget(m_goToChanges);

    // Only the left pane changes here; the tab moves the graph's highlight to the working changes.
    connect(m_goToChanges, &QPushButton::clicked, this, [this] {
        if (m_workspace)
            m_workspace->setActiveTab(WorkspaceTab::changes);
    });
    if (content)
        connect(content, &ContentViewModel::fileChangesChanged, this, &RepoHistoryNotificationSection::refresh);
    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
    refresh();
}

// Decides both the wording and whether the banner shows: 0 or less gives no value, 3 gives the
// text for three files.
std::optional<QString> RepoHistoryNotificationSection::bannerText(qsizetype changedFiles)
{
    if (changedFiles <= 0)
        return std::nullopt;
    return localizedFormat(u"%d file(s) changed"_s, {qint64(changedFiles)});
}

void RepoHistoryNotificationSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The count is part of the text, which is composed again in the new language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// Reads the count afresh each time, so calling it again is harmless. Without a content model the
// count is 0 and the banner hides.
void RepoHistoryNotificationSection::refresh()
{
    const std::optional<QString> text = bannerText(m_content ? m_content->fileChanges().size() : 0);
    // Hiding the widget itself makes the parent's layout give up its space; the label keeps its
    // old text until the next count above 0.
    setVisible(text.has_value());
    if (text)
        m_text->setText(*text);
}

// The symbol and the text share the warning colour, and the button is filled with the palette's
// highlight colour.
void RepoHistoryNotificationSection::applyColors()
{
    const QColor warning = ThemePainting::tokensOf(this).mod;
    m_symbol->setColor(warning);
    QPalette colours = m_text->palette();
    // A label draws its text with the WindowText role, so the rest of its palette stays as it was.
    colours.setColor(QPalette::WindowText, warning);
    m_text->setPalette(colours);
    const QColor accent = palette().color(QPalette::Highlight);
    // The two literals join into one string before arg() runs, so %1 and %2 are both filled.
    // darker(115) divides the brightness by 1.15, so a value of 230 becomes 200 while the button
    // is pressed.
    m_goToChanges->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 5px; padding: 4px 10px; }"
        u"QPushButton:pressed { background: %2; }"_s.arg(accent.name(), accent.darker(115).name()));
}
