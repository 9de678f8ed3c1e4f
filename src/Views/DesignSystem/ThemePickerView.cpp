/*
 * Shows a mode switch above a scrolling grid with one card for each catalogue theme. Clicking a
 * card asks the engine to preview its theme; the card is not marked there but in refreshCards,
 * which reads the active theme id back from the engine. The mode switch affects only how the cards
 * are drawn: it sets an override in the picker and leaves the engine's scheme alone. Engine
 * signals, palette changes and the switch all lead to refreshCards, so every card is updated from
 * the same two values.
 */
#include "Views/DesignSystem/ThemePickerView.h"

#include "Models/TovikTheme.h"
#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/ThemeCardGridLayout.h"
#include "Views/DesignSystem/ThemeCardView.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Segment ids of the mode switch.
enum Segment { systemSegment, lightSegment, darkSegment };

} // namespace

ThemePickerView::ThemePickerView(ThemeEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_modeButtons(new QButtonGroup(this)), m_scrollArea(new QScrollArea(this))
{
    setObjectName(u"settings.appearance.theme-picker-v2"_s);

    auto *modePicker = new QWidget(this);
    modePicker->setObjectName(u"settings.appearance.mode-picker"_s);
    modePicker->setAccessibleName(localized(u"Preview mode"_s));
    modePicker->setMaximumWidth(220);
    auto *segments = new QHBoxLayout(modePicker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const struct
    {
        Segment id;
        const char16_t *name;
        QString title;
    } rows[] = {{systemSegment, u"system", localized(u"System"_s)},
                {lightSegment, u"light", localized(u"Light"_s)},
                {darkSegment, u"dark", localized(u"Dark"_s)}};
    for (const auto &row : rows) {
        auto *button = new QToolButton(modePicker);
        button->setObjectName(u"settings.appearance.mode-picker."_s + QString::fromUtf16(row.name));
        button->setText(row.title);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The segment doubles as the button's id in the group, which is how the click handler and
        // setModeOverride find each other's button.
        m_modeButtons->addButton(button, row.id);
        segments->addWidget(button);
    }
    m_modeButtons->setExclusive(true);
    m_modeButtons->button(systemSegment)->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so setModeOverride can check a button
    // without being called again from here.
    connect(m_modeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        switch (id) {
        case lightSegment:
            setModeOverride(ColorScheme::light);
            break;
        case darkSegment:
            setModeOverride(ColorScheme::dark);
            break;
        // The system segment clears the override, and the cards go back to the window's scheme.
        default:
            setModeOverride(std::nullopt);
            break;
        }
    });

    auto *grid = new QWidget;
    auto *gridLayout = new ThemeCardGridLayout(grid);
    // The cards' callbacks hold a guarded pointer, which turns null if the engine is destroyed
    // first; a click then does nothing.
    const QPointer<ThemeEngine> guardedEngine(engine);
    // Cards start unselected, and the refreshCards call at the end of the constructor marks the
    // active one. Capturing the address of theme is sound only because the loop variable is a
    // reference to the catalogue's element, not a copy.
    for (const TovikTheme &theme : TovikTheme::catalogue()) {
        // The catalogue lives as long as the program, so the card can keep a pointer into it.
        auto *card = new ThemeCardView(theme, cardMode(), false, [guardedEngine, chosen = &theme] {
            if (guardedEngine)
                guardedEngine->preview(*chosen);
        }, grid);
        gridLayout->addWidget(card);
        m_cards.append(card);
    }
    // The scroll area takes ownership of the grid, which was created without a parent for that
    // reason. Being resizable, it keeps the grid at the viewport's width, so the columns are
    // worked out again on resize and any extra height scrolls.
    m_scrollArea->setWidget(grid);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(modePicker, 0, Qt::AlignLeft);
    column->addWidget(m_scrollArea, 1);

    if (engine) {
        connect(engine, &ThemeEngine::pendingThemeIDChanged, this, &ThemePickerView::refreshCards);
        connect(engine, &ThemeEngine::savedThemeIDChanged, this, &ThemePickerView::refreshCards);
    }
    // "System" follows the window: a light or dark palette redraws the cards.
    new ThemeObserver(this, [this] { refreshCards(); });
    refreshCards();
}

// Serves clicks and calls from code alike. After a click the button is already checked, and after
// a call from code the switch is brought into line here; no value selects the system segment.
void ThemePickerView::setModeOverride(std::optional<ColorScheme> mode)
{
    m_modeOverride = mode;
    const int segment = !mode ? systemSegment : *mode == ColorScheme::light ? lightSegment : darkSegment;
    if (QAbstractButton *button = m_modeButtons->button(segment); !button->isChecked())
        button->setChecked(true);
    refreshCards();
}

// Without an override the scheme is looked up on each call, so a change of the window's scheme
// shows at the next refresh.
ColorScheme ThemePickerView::cardMode() const { return m_modeOverride.value_or(ThemePainting::schemeOf(this, m_engine)); }

// Safe to call at any time and as often as needed, because the card setters return early when
// nothing changed. Without an engine the id is a null string, and the isNull test then leaves
// every card unselected.
void ThemePickerView::refreshCards()
{
    const QString selected = m_engine ? m_engine->activeThemeID() : QString();
    const ColorScheme mode = cardMode();
    for (ThemeCardView *card : std::as_const(m_cards)) {
        card->setMode(mode);
        card->setSelected(!selected.isNull() && card->theme().id == selected);
    }
}
