/*
 * Wraps the Fusion style and answers one hint itself, the tooltip wake-up delay; every other hint
 * goes on to the base class.
 */
#include "App/TovikStyle.h"

#include <QtWidgets/QStyleFactory>

TovikStyle::TovikStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TovikStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return toolTipDelayMilliseconds;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
