#pragma once

#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

// The card of one catalogue theme in the theme picker: a strip of the theme's colours above its
// name, drawn entirely in that theme's palette for the given scheme, whatever the application
// uses. A click only calls onSelect; the caller decides what is selected and tells the card.
class ThemeCardView : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeCardView(const TovikTheme &theme, ColorScheme mode, bool isSelected, std::function<void()> onSelect,
                  QWidget *parent = nullptr);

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
    static QFont nameFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int padding = 8;
    static constexpr int stripHeight = 32;
    static constexpr int stripToName = 5;
    static constexpr qreal stripRadius = 4;
    static constexpr qreal cardRadius = 6;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateAccessibility();

    TovikTheme m_theme;
    ColorScheme m_mode;
    bool m_isSelected;
    bool m_isHovered = false;
    bool m_focusFromKeyboard = false;
    std::function<void()> m_onSelect;
};
