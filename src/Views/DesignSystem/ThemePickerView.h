#pragma once

#include "Models/ColorScheme.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QButtonGroup;
class QScrollArea;
class QToolButton;
class ThemeCardView;
class ThemeEngine;

// The appearance settings' choice of catalogue theme: a preview-mode switch (System, Light, Dark)
// over a scrolling grid of theme cards. A click previews the theme through the engine; the
// settings window commits or reverts. The picker stores and logs nothing.
class ThemePickerView : public QWidget
{
    Q_OBJECT

public:
    explicit ThemePickerView(ThemeEngine *engine, QWidget *parent = nullptr);

    // None: the cards follow the window's scheme.
    std::optional<ColorScheme> modeOverride() const { return m_modeOverride; }
    void setModeOverride(std::optional<ColorScheme> mode);
    // The scheme every card is drawn in.
    ColorScheme cardMode() const;

    QList<ThemeCardView *> cards() const { return m_cards; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

private:
    void refreshCards();

    QPointer<ThemeEngine> m_engine;
    std::optional<ColorScheme> m_modeOverride;
    QButtonGroup *m_modeButtons;
    QScrollArea *m_scrollArea;
    QList<ThemeCardView *> m_cards;
};
