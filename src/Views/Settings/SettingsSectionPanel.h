#pragma once

#include "Models/ColorScheme.h"

#include <QtWidgets/QWidget>

// The rounded panel behind one section of a settings form, painted from the palette so it
// follows the appearance.
class SettingsSectionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSectionPanel(QWidget *parent = nullptr);

    // The panel's fill and outline for a palette: a little lighter than the window when dark,
    // the base colour when light.
    static QColor fillColor(const QPalette &palette, ColorScheme scheme);
    static QColor outlineColor(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
};
