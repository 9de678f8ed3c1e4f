/*
 * Builds the form where the user picks light or dark, a theme from the catalogue or one of their
 * own, a font size and two font families, and keeps it in step with the general settings and the
 * theme engine. Widget signals carry each choice to one of the two, and their change signals lead
 * back to the show methods, which redraw from the stored state and not from what was clicked. The
 * constructor makes all the fixed widgets before the first show call, since those methods use them
 * unchecked. The desktop's font families are read only when the tab is shown, so until then the
 * font pickers hold just their first entry.
 */
#include "Views/Settings/AppearanceSettingsTab.h"
#include "Views/DesignSystem/ThemePainting.h"

#include "Models/ThemeFonts.h"
#include "Models/TovikTheme.h"
#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "Support/ErrorDescription.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeCardView.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePickerView.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

// The slider's range in whole points. An offset outside it is still written out in the text above
// the slider, while the handle rests at the nearer end: 12 reads "+12pt" with the handle at 8.
constexpr int kMinimumOffset = -4;
constexpr int kMaximumOffset = 8;
constexpr int kPreviewSpacing = 16;
constexpr int kCustomCardWidth = 140;
constexpr int kThemePickerHeight = 300;
const QColor orange(0xFF, 0x95, 0x00);

// A QLabel left to itself guesses the format, so a translation, a theme's text or an error message
// with something like <b> in it would be taken as markup. Plain text shows it as written.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}


// The palette a user's card is drawn in, as a catalogue theme's card is in its own: the saved
// palette's surfaces and text with the theme's own accent, so the card shows the theme's colour.
ThemePalette frameFor(const Theme &theme, const QString &savedPaletteID)
{
    // An ID the catalogue does not know, or the empty one used without an engine, falls back to
    // dala's palette, so a card has surfaces to draw on whatever was saved. The palette is copied
    // before it is changed below; the catalogue's own entry stays as it is.
    const TovikTheme *saved = TovikTheme::find(savedPaletteID);
    ThemePalette frame = (saved ? *saved : TovikTheme::dala()).palette;
    const QColor accent = theme.colors.general.accent.color();
    // Both schemes and both accent tokens get the same colour, so a card keeps its theme's accent
    // when showCardModes turns it from light to dark.
    for (ThemeTokens *tokens : {&frame.light, &frame.dark}) {
        tokens->accent = accent;
        tokens->accentBright = accent;
    }
    return frame;
}

// The six colours a user's theme is recognised by: two of its code, two of its diff, two of its
// refs.
QList<QColor> swatchesOf(const Theme &theme)
{
    const ThemeColors &c = theme.colors;
    return {c.syntax.keyword.color(), c.syntax.string.color(), c.diff.addition.color(),
            c.diff.deletion.color(),  c.refs.localBranch.color(), c.refs.tag.color()};
}

// Makes the picker without entries: fillFontPicker adds them, first with no families and again
// once the desktop's are known.
QComboBox *makeFontPicker(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setObjectName(objectName);
    picker->setAccessibleName(title);
    // Hundreds of families: the picker keeps a sensible width whatever the longest name.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width is reckoned from 18 characters and not from the entries, so the form keeps its
    // layout when the long lists arrive later.
    picker->setMinimumContentsLength(18);
    return picker;
}

} // namespace

// Either pointer may be null. Without a view model the appearance picker is left unconnected;
// without an engine the constructor returns before the first showCustomThemes and showFonts, and
// nothing follows the engine.
AppearanceSettingsTab::AppearanceSettingsTab(GeneralSettingsViewModel *generalVM, ThemeEngine *engine,
                                             FileChooser chooser, QWidget *parent)
    : SettingsForm(parent), m_generalVM(generalVM), m_engine(engine), m_chooser(std::move(chooser))
{
    setObjectName(u"settings.appearance.form"_s);

    // Appearance: an edit of the general settings, applied with the window.
    m_appearance = new QComboBox(this);
    m_appearance->setObjectName(u"settings.general.appearance-picker"_s);
    m_appearance->setAccessibleName(localized(u"Appearance"_s));
    // The second argument is the value the view model is given and showAppearance searches for. It
    // must stay untranslated, as the label beside it changes with the language.
    m_appearance->addItem(localized(u"System"_s), u"system"_s);
    m_appearance->addItem(localized(u"Light"_s), u"light"_s);
    m_appearance->addItem(localized(u"Dark"_s), u"dark"_s);
    m_appearance->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QFormLayout *appearance = addSection();
    addRow(appearance, localized(u"Appearance"_s), m_appearance);

    // Theme: the catalogue.
    m_themePicker = new ThemePickerView(engine, this);
    m_themePicker->setMinimumHeight(kThemePickerHeight);
    QVBoxLayout *theme = addColumnSection(localized(u"Theme"_s));
    theme->addSpacing(4);
    theme->addWidget(m_themePicker);
    theme->addSpacing(4);

    // Custom Themes: the user's own files.
    QVBoxLayout *custom = addColumnSection(localized(u"Custom Themes"_s));
    m_noCustomThemes = plainLabel(localized(u"No custom themes installed."_s), this);
    m_noCustomThemes->setFont(textStyleFont(TextStyle::callout));
    setForeground(m_noCustomThemes, ForegroundLevel::secondary);
    // The rows get a container of their own, so the list can be hidden as a whole and rebuilt
    // without touching the button and the error text below it.
    m_customThemes = new QWidget(this);
    m_customRows = new QVBoxLayout(m_customThemes);
    m_customRows->setContentsMargins(0, 0, 0, 0);
    m_customRows->setSpacing(8);
    m_import = new QPushButton(localized(u"Import Theme..."_s), this);
    m_import->setObjectName(u"settings.appearance.import-theme"_s);
    // Inside a QDialog a push button is auto-default, and Return pressed in another field could
    // then open the file chooser.
    m_import->setAutoDefault(false);
    m_importError = plainLabel(QString(), this);
    m_importError->setObjectName(u"settings.appearance.import-error"_s);
    m_importError->setWordWrap(true);
    m_importError->setFont(textStyleFont(TextStyle::caption));
    setErrorColour(m_importError);
    m_importError->hide();
    custom->addWidget(m_noCustomThemes);
    custom->addWidget(m_customThemes);
    custom->addWidget(m_import, 0, Qt::AlignLeft);
    custom->addWidget(m_importError);

    // Font Size: the offset, its slider and a preview of the three roles.
    QVBoxLayout *size = addColumnSection(localized(u"Font Size"_s));
    auto *sizeLine = new QHBoxLayout;
    m_sizeValue = plainLabel(QString(), this);
    m_sizeValue->setObjectName(u"settings.appearance.size-value"_s);
    setForeground(m_sizeValue, ForegroundLevel::secondary);
    sizeLine->addWidget(plainLabel(localized(u"Size Adjustment"_s), this), 0, Qt::AlignVCenter);
    sizeLine->addStretch(1);
    sizeLine->addWidget(m_sizeValue, 0, Qt::AlignVCenter);
    size->addLayout(sizeLine);
    m_sizeSlider = new QSlider(Qt::Horizontal, this);
    m_sizeSlider->setObjectName(u"settings.appearance.size-slider"_s);
    m_sizeSlider->setAccessibleName(localized(u"Size Adjustment"_s));
    m_sizeSlider->setRange(kMinimumOffset, kMaximumOffset);
    m_sizeSlider->setSingleStep(1);
    // The default page step of 10 would cross nearly the whole range of 13 values in one go.
    m_sizeSlider->setPageStep(1);
    size->addWidget(m_sizeSlider);
    auto *sizePreview = new QHBoxLayout;
    sizePreview->setSpacing(kPreviewSpacing);
    auto *previewTitle = plainLabel(localized(u"Preview:"_s), this);
    setForeground(previewTitle, ForegroundLevel::secondary);
    m_bodyPreview = plainLabel(localized(u"Body text"_s), this);
    m_bodyPreview->setObjectName(u"settings.appearance.body-preview"_s);
    m_captionPreview = plainLabel(localized(u"Caption"_s), this);
    m_captionPreview->setObjectName(u"settings.appearance.caption-preview"_s);
    setForeground(m_captionPreview, ForegroundLevel::secondary);
    m_codeSizePreview = plainLabel(localized(u"let code = 42"_s), this);
    m_codeSizePreview->setObjectName(u"settings.appearance.code-size-preview"_s);
    // The colour is fixed and taken from no theme, unlike the sample's font, which showFonts sets.
    setTextColor(m_codeSizePreview, orange);
    for (QLabel *label : {previewTitle, m_bodyPreview, m_captionPreview, m_codeSizePreview})
        sizePreview->addWidget(label, 0, Qt::AlignVCenter);
    sizePreview->addStretch(1);
    size->addLayout(sizePreview);

    // Code Font and UI Font.
    m_monoFonts = makeFontPicker(u"settings.appearance.mono-font-picker"_s, localized(u"Monospaced Font"_s), this);
    QFormLayout *codeFont = addSection(localized(u"Code Font"_s));
    addRow(codeFont, localized(u"Monospaced Font"_s), m_monoFonts);
    auto *codePreview = new QHBoxLayout;
    codePreview->setSpacing(8);
    auto *codePreviewTitle = plainLabel(localized(u"Preview:"_s), this);
    setForeground(codePreviewTitle, ForegroundLevel::secondary);
    m_codeFontPreview = plainLabel(localized(u"func hello() { return 42 }"_s), this);
    m_codeFontPreview->setObjectName(u"settings.appearance.code-font-preview"_s);
    codePreview->addWidget(codePreviewTitle, 0, Qt::AlignVCenter);
    codePreview->addWidget(m_codeFontPreview, 0, Qt::AlignVCenter);
    codePreview->addStretch(1);
    codeFont->addRow(codePreview);
    m_uiFonts = makeFontPicker(u"settings.appearance.ui-font-picker"_s, localized(u"Interface Font"_s), this);
    QFormLayout *uiFont = addSection(localized(u"UI Font"_s));
    addRow(uiFont, localized(u"Interface Font"_s), m_uiFonts);
    finish();

    // Must come before showFonts, which looks the chosen family up among the entries. If the user
    // has picked a family, it is not in the list yet, and the picker stays blank until
    // loadAvailableFonts has filled it.
    fillFontPicker(m_monoFonts, {});
    fillFontPicker(m_uiFonts, {});

    if (m_generalVM) {
        showAppearance();
        // Only the user's choice writes the field; nothing else happens until the window applies.
        connect(m_appearance, &QComboBox::activated, this, [this](int index) {
            if (m_generalVM)
                m_generalVM->setAppearance(m_appearance->itemData(index).toString());
        });
        connect(m_generalVM, &GeneralSettingsViewModel::appearanceChanged, this,
                &AppearanceSettingsTab::showAppearance);
    }

    connect(m_import, &QPushButton::clicked, this, &AppearanceSettingsTab::importTheme);
    // valueChanged fires for setValue as well as for the user, so showFonts raises m_showingSize
    // while it moves the handle. Without that test an engine offset of 2.5 would be written back
    // as 2, and one of 12 as 8.
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_engine && !m_showingSize)
            m_engine->setFontSizeOffset(value);
    });
    // "System Default" is compared as written, so a family of that name means no family.
    const auto familyOf = [](QComboBox *picker, int index) -> std::optional<QString> {
        const QString family = picker->itemData(index).toString();
        return family == systemDefault ? std::nullopt : std::optional(family);
    };
    // familyOf is captured by value in both connections: it is a local of the constructor and gone
    // by the time the user picks anything.
    connect(m_monoFonts, &QComboBox::activated, this, [this, familyOf](int index) {
        if (m_engine)
            m_engine->setMonoFontFamily(familyOf(m_monoFonts, index));
    });
    connect(m_uiFonts, &QComboBox::activated, this, [this, familyOf](int index) {
        if (m_engine)
            m_engine->setUIFontFamily(familyOf(m_uiFonts, index));
    });

    if (!m_engine)
        return;
    showCustomThemes();
    showFonts();
    connect(m_engine, &ThemeEngine::externalThemesChanged, this, &AppearanceSettingsTab::showCustomThemes);
    // The cards borrow the saved palette's surfaces.
    connect(m_engine, &ThemeEngine::savedThemeIDChanged, this, &AppearanceSettingsTab::showCustomThemes);
    new ThemeObserver(this, [this] { showCardModes(); });
    // A new current theme only moves the selection mark and leaves the cards standing, unlike a
    // change of the theme list or of the saved theme, which rebuilds the rows.
    connect(m_engine, &ThemeEngine::currentThemeChanged, this, &AppearanceSettingsTab::showSelectedCustomTheme);
    // The samples are drawn in the current theme's fonts, so they have to follow the theme as well
    // as the user's own font choices.
    connect(m_engine, &ThemeEngine::currentThemeChanged, this, &AppearanceSettingsTab::showFonts);
    connect(m_engine, &ThemeEngine::fontsChanged, this, &AppearanceSettingsTab::showFonts);
}

// Cuts toward zero but takes the sign from the uncut offset: 2.9 gives "+2pt", -1.5 gives "-1pt",
// and -0.5 gives "0pt" without a plus.
QString AppearanceSettingsTab::sizeValueText(double offset)
{
    // Beyond ±2^63 (or not a number) the whole part has no 64-bit value: show no offset.
    constexpr double limit = 9223372036854775808.0;
    // The two ends differ because 2^63 is one more than the largest qint64 while -2^63 is the
    // smallest. The test has to precede the cast, as converting a double that does not fit is
    // undefined.
    if (!std::isfinite(offset) || offset >= limit || offset < -limit)
        offset = 0;
    const qint64 whole = qint64(std::trunc(offset));
    return localizedFormat(u"%@%lldpt"_s, {offset >= 0 ? u"+"_s : QString(), whole});
}

QStringList AppearanceSettingsTab::sortedFamilies(QStringList families)
{
    // Names are composed only for the comparison, so the list keeps the spelling the font database
    // gave and lookups by name still match. "Arial" and "Zapf" both come before "apple". Names
    // equal after composition keep their incoming order.
    std::stable_sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
    });
    return families;
}

QList<ThemeCardView *> AppearanceSettingsTab::customThemeCards() const
{
    QList<ThemeCardView *> cards;
    for (const auto &[id, card] : m_cards)
        cards.append(card);
    return cards;
}

// Gives null for a theme without a row. The button is good only until the next showCustomThemes,
// which replaces every row.
QToolButton *AppearanceSettingsTab::removeButton(const QString &themeID) const
{
    for (const auto &[id, button] : m_removeButtons) {
        if (id == themeID)
            return button;
    }
    return nullptr;
}

// Waiting for the show spares a tab that is never opened the walk through all the desktop's fonts.
// This runs at each show; loadAvailableFonts decides whether there is anything left to do.
void AppearanceSettingsTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    loadAvailableFonts();
}

void AppearanceSettingsTab::loadAvailableFonts()
{
    if (!m_availableMonoFonts.isEmpty())
        return;
    QStringList fixedPitch;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (QFontDatabase::isFixedPitch(family))
            fixedPitch.append(family);
    }
    m_availableMonoFonts = sortedFamilies(fixedPitch);
    m_availableUIFonts = sortedFamilies(families);
    // Filling clears a picker and its selection with it, so showFonts must follow to select the
    // chosen families again, now that the lists can hold them.
    fillFontPicker(m_monoFonts, m_availableMonoFonts);
    fillFontPicker(m_uiFonts, m_availableUIFonts);
    showFonts();
}

void AppearanceSettingsTab::showAppearance()
{
    // A value that matches no entry gives -1 and leaves the picker blank. setCurrentIndex does not
    // emit activated, so showing the value never writes it back.
    if (m_generalVM)
        m_appearance->setCurrentIndex(m_appearance->findData(m_generalVM->appearance()));
}

// Rebuilds the list instead of comparing it with the engine's: the old rows go, the lookup lists
// are emptied, and each theme gets a new row in the engine's order.
void AppearanceSettingsTab::showCustomThemes()
{
    // The remove button of a row may be the one whose click led here: its row leaves the form
    // now and is deleted once the click is over.
    for (const auto &[id, card] : std::as_const(m_cards)) {
        // The card's parent is the row, which also owns the remove button, so deleting the row
        // takes both. With deleteLater alone the old row would stay in the layout beside its
        // replacement until the event loop ran.
        QWidget *row = card->parentWidget();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // Both lists hold bare pointers and must be emptied along with the rows; otherwise
    // showCardModes and showSelectedCustomTheme would reach deleted cards.
    m_cards.clear();
    m_removeButtons.clear();
    if (!m_engine)
        return;

    const QList<Theme> themes = m_engine->externalThemes();
    const QString currentID = m_engine->currentTheme().id;
    // The callbacks below outlive this call. They take the engine as a QPointer, which turns null
    // when the engine is deleted, and a copy of the theme, since the loop variable refers into a
    // local list.
    const QPointer<ThemeEngine> engine = m_engine;
    for (const Theme &theme : themes) {
        auto *row = new QWidget(m_customThemes);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *card = new ThemeCardView(theme.id, theme.name, swatchesOf(theme), cardFrame(theme),
                                       ThemePainting::schemeOf(this, m_engine), theme.id == currentID,
                                       [engine, theme] {
                                           if (engine)
                                               engine->setCurrentTheme(theme);
                                       },
                                       row);
        card->setFixedWidth(kCustomCardWidth);
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"settings.appearance.remove-theme."_s + theme.id);
        remove->setAutoRaise(true);
        remove->setAccessibleName(localizedFormat(u"Remove theme %@"_s, {theme.name}));
        remove->setIcon(Symbols::icon(u"trash"_s, errorColor(this)));
        remove->setIconSize(QSize(16, 16));
        // Removal takes effect at once: the file goes and the row with it.
        connect(remove, &QToolButton::clicked, this, [engine, theme] {
            if (engine)
                engine->deleteTheme(theme);
        });
        line->addWidget(card, 0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(remove, 0, Qt::AlignVCenter);
        m_customRows->addWidget(row);
        m_cards.append({theme.id, card});
        m_removeButtons.append({theme.id, remove});
    }
    // Exactly one of the two is visible, so removing the last theme brings the text back in the
    // list's place.
    m_noCustomThemes->setVisible(themes.isEmpty());
    m_customThemes->setVisible(!themes.isEmpty());
}

// Goes by the saved theme and not the current one, so the cards keep their surfaces while the user
// tries out other themes.
ThemePalette AppearanceSettingsTab::cardFrame(const Theme &theme) const
{
    return frameFor(theme, m_engine ? m_engine->savedThemeID() : QString());
}

void AppearanceSettingsTab::showCardModes()
{
    // The same call gives a new card its mode in showCustomThemes, so cards agree whether they
    // were built before or after the switch.
    const ColorScheme mode = ThemePainting::schemeOf(this, m_engine);
    for (const auto &[id, card] : std::as_const(m_cards))
        card->setMode(mode);
}

void AppearanceSettingsTab::showSelectedCustomTheme()
{
    // When the current theme is not one of the user's, no ID matches and every card is deselected.
    const QString currentID = m_engine ? m_engine->currentTheme().id : QString();
    for (const auto &[id, card] : std::as_const(m_cards))
        card->setSelected(id == currentID);
}

void AppearanceSettingsTab::importTheme()
{
    if (!m_engine || !m_chooser)
        return;
    // A local QPointer can still be read after the form is deleted. That is why it is tested first
    // below: m_engine is a member and exists only as long as the form does.
    const QPointer self(this);
    const QString path = m_chooser(this, QString(), QString(), u"JSON (*.json)"_s);
    // The settings window may have gone while the dialog was open.
    if (!self || !m_engine || path.isEmpty())
        return;
    // Nothing is redrawn on success; the rows follow externalThemesChanged. A failure arrives as
    // an exception and has to be caught here, because Qt does not support exceptions leaving a
    // slot.
    try {
        m_engine->importTheme(path);
    } catch (const std::exception &error) {
        // Stays until the next failure: a later import that works does not clear it.
        m_importError->setText(errorDescription(error));
        m_importError->show();
    }
}

// Needs an engine and does not check for one; showFonts, its caller, has returned by then if there
// is none.
QFont AppearanceSettingsTab::previewFont(const ThemeFont &font, bool monospaced) const
{
    return m_engine->resolvedFont(font, monospaced).font();
}

// Redraws all that depends on fonts in one pass: the size text and slider, the samples and both
// pickers. It only reads from the engine, so any font or theme signal may lead here.
void AppearanceSettingsTab::showFonts()
{
    if (!m_engine)
        return;
    const double offset = m_engine->fontSizeOffset();
    m_sizeValue->setText(sizeValueText(offset));
    {
        // setValue emits valueChanged before it returns, so the flag need only cover this one
        // call.
        m_showingSize = true;
        // Not-a-number would pass through std::clamp unchanged, so it becomes 0 first, as in the
        // size text. Clamping while still a double keeps the cast within int: 1e12 gives 8 and
        // -2.7 gives -2.
        const double whole = std::isfinite(offset) ? std::trunc(offset) : 0;
        m_sizeSlider->setValue(int(std::clamp(whole, double(kMinimumOffset), double(kMaximumOffset))));
        m_showingSize = false;
    }

    // value_or returns by value, and the reference keeps that temporary alive to the end of the
    // method. A theme without fonts of its own is shown in the defaults.
    const ThemeFonts &fonts = m_engine->currentTheme().fonts.value_or(ThemeFonts::defaults());
    m_bodyPreview->setFont(previewFont(fonts.body, false));
    m_captionPreview->setFont(previewFont(fonts.caption, false));
    const QFont code = previewFont(fonts.monospaced, true);
    m_codeSizePreview->setFont(code);
    m_codeFontPreview->setFont(code);

    showFontChoice(m_monoFonts, m_engine->monoFontFamily());
    showFontChoice(m_uiFonts, m_engine->uiFontFamily());
}

void AppearanceSettingsTab::fillFontPicker(QComboBox *picker, const QStringList &families)
{
    picker->clear();
    // The label is translated but the data is not, because the data is what showFontChoice
    // searches for and what the pickers' slots compare.
    picker->addItem(localized(systemDefault.toString()), systemDefault.toString());
    // Takes row 1, so the families start at row 2.
    picker->insertSeparator(1);
    for (const QString &family : families)
        picker->addItem(family, family);
}

// The reverse of what the pickers' slots do: no family selects the first entry. It sets the index
// without emitting activated, so the engine is not written to.
void AppearanceSettingsTab::showFontChoice(QComboBox *picker, const std::optional<QString> &family)
{
    // A family the list does not hold shows no entry and is left as it is.
    picker->setCurrentIndex(picker->findData(family.value_or(systemDefault.toString())));
}
