#pragma once

#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

// The card of one theme: a strip of the theme's colours above its name, outlined and marked with
// a check when selected. A catalogue theme's card is drawn entirely in that theme's palette for
// the given scheme, whatever the application uses; the card of a user's theme file shows that
// theme's own swatches in a palette it is given (the application's, with the theme's own accent),
// so both kinds look alike. A click only calls onSelect; the caller decides what is selected and
// tells the card.
class ThemeCardView : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeCardView(const TovikTheme &theme, ColorScheme mode, bool isSelected, std::function<void()> onSelect,
                  QWidget *parent = nullptr);
    // A theme outside the catalogue: its id, name and swatch colours, drawn in `frame`.
    ThemeCardView(const QString &id, const QString &name, QList<QColor> swatches, const ThemePalette &frame,
                  ColorScheme mode, bool isSelected, std::function<void()> onSelect, QWidget *parent = nullptr);

    // For a user's theme, its id, its name and the palette it is drawn in.
    const TovikTheme &theme() const { return m_theme; }
    ColorScheme mode() const { return m_mode; }
    void setMode(ColorScheme mode);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_isHovered; }

    // The palette's tokens for the card's mode.
    const ThemeTokens &tokens() const;
    // accent, panel, fg, then every lane colour.
    static QList<QColor> swatchColors(const ThemeTokens &tokens);
    // The strip's colours as drawn.
    QList<QColor> swatches() const;
    static QFont nameFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int padding = 8;
    static constexpr int stripHeight = 32;
    static constexpr int stripToName = 5;
    static constexpr qreal stripRadius = 4;
    static constexpr qreal cardRadius = 6;
    static constexpr int checkMarkSize = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct CardColors
    {
        QColor background;
        QColor text;
        QColor accent;
        QColor stroke;
    };
    CardColors colors() const;
    void updateAccessibility();

    TovikTheme m_theme;
    ColorScheme m_mode;
    bool m_isSelected;
    bool m_isHovered = false;
    bool m_focusFromKeyboard = false;
    std::function<void()> m_onSelect;
    // Set for a theme outside the catalogue.
    std::optional<QList<QColor>> m_ownSwatches;
};
