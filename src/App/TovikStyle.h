#pragma once

#include <QtWidgets/QProxyStyle>

// Fusion in every appearance (the light and dark palettes are made for it), with tooltips that
// appear after half a second.
class TovikStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int toolTipDelayMilliseconds = 500;

    TovikStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
