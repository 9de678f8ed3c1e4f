/*
 * Cycles a stored preference with each click and shows its present value as an icon and tooltip. A
 * click writes the next value, logs and reports it, then hands it to the controller. The icon
 * takes another path: refresh() reads the preference again whenever the notifier names its key or
 * the theme changes.
 */
#include "Views/DesignSystem/AppearanceToggleButton.h"

#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/PreferencesNotifier.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppearanceController.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"

using namespace Qt::StringLiterals;

namespace {

// Reading, writing and the notifier's filter share this key; if they differed, the icon would stop
// following the setting.
const QString kAppearanceKey = u"appearance"_s;

} // namespace

AppearanceToggleButton::AppearanceToggleButton(Preferences &preferences, AppearanceController *controller,
                                               QWidget *parent)
    : QToolButton(parent), m_preferences(preferences), m_controller(controller)
{
    setObjectName(u"toolbar.appearance-toggle"_s);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(symbolSize, symbolSize));
    setAccessibleName(localized(u"Toggle appearance"_s));
    connect(this, &QToolButton::clicked, this, &AppearanceToggleButton::toggle);
    connect(preferences.notifier(), &PreferencesNotifier::valueChanged, this, [this](const QString &key) {
        if (key == kAppearanceKey)
            refresh();
    });
    // The symbol takes the palette's text colour, which the appearance itself changes.
    new ThemeObserver(this, [this] { refresh(); });
    refresh();
}

QString AppearanceToggleButton::storedValue() const
{
    return m_preferences.string(kAppearanceKey).value_or(u"system"_s);
}

// Any text other than "light" or "dark" gets the half-filled circle, "system" included.
QString AppearanceToggleButton::symbolFor(const QString &value)
{
    if (value == u"light"_s)
        return u"sun.max"_s;
    if (value == u"dark"_s)
        return u"moon"_s;
    return u"circle.lefthalf.filled"_s;
}

// An unrecognised stored value goes to "system", so one click brings the button back into the
// cycle.
QString AppearanceToggleButton::nextValue(const QString &value)
{
    if (value == u"system"_s)
        return u"light"_s;
    if (value == u"light"_s)
        return u"dark"_s;
    return u"system"_s;
}

void AppearanceToggleButton::toggle()
{
    const QString next = nextValue(storedValue());
    // The icon isn't refreshed here; that is left to the notifier's valueChanged.
    m_preferences.setValue(kAppearanceKey, next);
    Log::app().info("op=settings.appearance.toggled value=%{public}s", next);
    sendUsageSignal(u"settings.appearance.toggled"_s, {{u"value"_s, next}});
    // Without a controller, or after it is destroyed, the choice is still stored.
    if (m_controller)
        m_controller->apply(next);
}

void AppearanceToggleButton::refresh()
{
    const QString stored = storedValue();
    m_symbolName = symbolFor(stored);
    setIcon(Symbols::icon(m_symbolName, palette().color(QPalette::WindowText), symbolSize));
    setToolTip(localizedFormat(u"Appearance: %@"_s, {stored}));
}
