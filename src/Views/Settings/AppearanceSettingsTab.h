#pragma once

#include "Models/Theme.h"
#include "Models/ThemePalette.h"
#include "Views/Common/FileChooser.h"
#include "Views/Settings/SettingsForm.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

class GeneralSettingsViewModel;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class ThemeCardView;
class ThemeEngine;
class ThemePickerView;

// The Appearance tab. The appearance choice is an edit of the general settings, applied with the
// window; everything else acts on the theme engine at once (the window commits or reverts it),
// and importing or removing a user's theme changes its file at once.
class AppearanceSettingsTab : public SettingsForm
{
    Q_OBJECT

public:
    // The value of both font pickers' first entry: no family of one's own. Never translated.
    static constexpr QStringView systemDefault = u"System Default";

    AppearanceSettingsTab(GeneralSettingsViewModel *generalVM, ThemeEngine *engine,
                          FileChooser chooser = openFileDialog(), QWidget *parent = nullptr);

    // "+3pt", "-2pt": the offset's whole part with its sign ("+" from 0 up).
    static QString sizeValueText(double offset);
    // By UTF-16 code unit after canonical composition: capitals before small letters.
    static QStringList sortedFamilies(QStringList families);

    QComboBox *appearancePicker() const { return m_appearance; }
    ThemePickerView *themePicker() const { return m_themePicker; }
    QLabel *noCustomThemesText() const { return m_noCustomThemes; }
    // The cards of the user's themes, in list order.
    QList<ThemeCardView *> customThemeCards() const;
    QToolButton *removeButton(const QString &themeID) const;
    QPushButton *importButton() const { return m_import; }
    QLabel *importErrorText() const { return m_importError; }
    QLabel *sizeValue() const { return m_sizeValue; }
    QSlider *sizeSlider() const { return m_sizeSlider; }
    QLabel *bodyPreview() const { return m_bodyPreview; }
    QLabel *captionPreview() const { return m_captionPreview; }
    QLabel *codeSizePreview() const { return m_codeSizePreview; }
    QLabel *codeFontPreview() const { return m_codeFontPreview; }
    QComboBox *monoFontPicker() const { return m_monoFonts; }
    QComboBox *uiFontPicker() const { return m_uiFonts; }
    QStringList availableMonoFonts() const { return m_availableMonoFonts; }
    QStringList availableUIFonts() const { return m_availableUIFonts; }

    // Reads the desktop's families; once per tab, unless no fixed-pitch family was found.
    void loadAvailableFonts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAppearance();
    void showCustomThemes();
    void showSelectedCustomTheme();
    // The user's cards follow the window between light and dark.
    void showCardModes();
    ThemePalette cardFrame(const Theme &theme) const;
    void importTheme();
    void showFonts();
    void fillFontPicker(QComboBox *picker, const QStringList &families);
    void showFontChoice(QComboBox *picker, const std::optional<QString> &family);
    QFont previewFont(const ThemeFont &font, bool monospaced) const;

    QPointer<GeneralSettingsViewModel> m_generalVM;
    QPointer<ThemeEngine> m_engine;
    FileChooser m_chooser;

    QComboBox *m_appearance;
    ThemePickerView *m_themePicker;
    QWidget *m_customThemes;
    QVBoxLayout *m_customRows;
    QLabel *m_noCustomThemes;
    QPushButton *m_import;
    QLabel *m_importError;
    QLabel *m_sizeValue;
    QSlider *m_sizeSlider;
    QLabel *m_bodyPreview;
    QLabel *m_captionPreview;
    QLabel *m_codeSizePreview;
    QLabel *m_codeFontPreview;
    QComboBox *m_monoFonts;
    QComboBox *m_uiFonts;

    QList<std::pair<QString, ThemeCardView *>> m_cards;
    QList<std::pair<QString, QToolButton *>> m_removeButtons;
    QStringList m_availableMonoFonts;
    QStringList m_availableUIFonts;
    bool m_showingSize = false;
};
