/*
 * Tests the button that steps the stored appearance through light, dark and system, and follows
 * that value as far as the painted pixels. A click writes the "appearance" preference, logs a line
 * and, when usage signals are enabled, records one; the button's symbol and tooltip and the
 * application's palette then match the new value. The fixture gives the button and the controller
 * one temporary store and one fake desktop, so a test can also change the preference or the
 * desktop's scheme from outside. Theme tests add an engine and compare a themed button with one
 * kept on the default tokens.
 */
#include "Views/DesignSystem/AppearanceToggleButton.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppearanceController.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeDesktopSettings.h"
#include "support/PixelProbe.h"
#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using PixelProbe::near;
using PixelProbe::pixelAt;

namespace {

// A temporary store, a desktop that prefers light, the controller, the recording sink and a
// recording usage client; the application's palette is put back afterwards.
class AppearanceToggleTest : public testing::Test
{
protected:
    // The palette is saved before the controller exists, because it belongs to the application and
    // outlives the test. A light desktop gives the system appearance a known result.
    void SetUp() override
    {
        original = QApplication::palette();
        desktop.setColorScheme(ColorScheme::light);
        controller = std::make_unique<AppearanceController>(&desktop);
    }

    // The controller goes first, so it can't change the palette again once the original is back.
    // Usage analytics are shared by the whole process, so they are reset to keep later tests from
    // recording into this test's client.
    void TearDown() override
    {
        controller.reset();
        QApplication::setPalette(original);
        resetUsageAnalyticsForTesting();
    }

    // Until this is called the recording client exists but receives nothing, which is what the
    // Disabled run relies on.
    void enableUsageSignals() { initializeUsageAnalytics(u"test"_s, usage); }

    // Keeps just the appearance lines, so that other info lines under "app" don't upset the
    // comparison.
    QStringList toggleLines() const
    {
        QStringList lines;
        for (const QString &line : log.lines(u"app"_s, Log::Level::info)) {
            if (line.startsWith(u"op=settings.appearance"_s))
                lines.append(line);
        }
        return lines;
    }

    static ColorScheme applicationScheme() { return colorSchemeOf(QApplication::palette()); }

    QPalette original;
    // Members are destroyed in reverse order: the directory outlives the Preferences whose file is
    // in it, and the desktop outlives the controller that points to it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    FakeDesktopSettings desktop;
    std::unique_ptr<AppearanceController> controller;
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
};

// The parameter says whether usage signals are enabled; storing, logging and applying must be the
// same either way.
class AppearanceToggleCycle : public AppearanceToggleTest, public testing::WithParamInterface<bool>
{
};

TEST_P(AppearanceToggleCycle, StoresLogsSignalsAndAppliesEachNextValue)
{
    const bool signalsEnabled = GetParam();
    if (signalsEnabled)
        enableUsageSignals();
    AppearanceToggleButton toggle(preferences, controller.get());
    // Nothing has been stored yet, and a missing value shows as system.
    EXPECT_EQ(toggle.symbolName(), u"circle.lefthalf.filled"_s);
    EXPECT_EQ(toggle.toolTip(), u"Appearance: system"_s);
    EXPECT_EQ(toggle.accessibleName(), u"Toggle appearance"_s);

    // What each click must lead to, starting from an unset preference. The last scheme is light
    // because system follows the desktop, which SetUp made light.
    const struct
    {
        QString stored;
        QString symbol;
        ColorScheme scheme;
    } steps[] = {{u"light"_s, u"sun.max"_s, ColorScheme::light},
                 {u"dark"_s, u"moon"_s, ColorScheme::dark},
                 {u"system"_s, u"circle.lefthalf.filled"_s, ColorScheme::light}};
    for (const auto &step : steps) {
        toggle.click();
        EXPECT_EQ(preferences.string(u"appearance"_s), step.stored);
        EXPECT_EQ(toggle.symbolName(), step.symbol);
        EXPECT_EQ(toggle.toolTip(), u"Appearance: "_s + step.stored);
        EXPECT_EQ(applicationScheme(), step.scheme) << step.stored.toStdString();
    }
    EXPECT_EQ(toggleLines(), (QStringList{u"op=settings.appearance.toggled value=light"_s,
                                          u"op=settings.appearance.toggled value=dark"_s,
                                          u"op=settings.appearance.toggled value=system"_s}));
    const QStringList expectedSignals{u"settings.appearance.toggled {value=light}"_s,
                                      u"settings.appearance.toggled {value=dark}"_s,
                                      u"settings.appearance.toggled {value=system}"_s};
    EXPECT_EQ(usageSignalTexts(*usage), signalsEnabled ? expectedSignals : QStringList());
}

INSTANTIATE_TEST_SUITE_P(UsageSignals, AppearanceToggleCycle, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Enabled") : std::string("Disabled");
                         });

// Values are matched with their case: "Dark" is not "dark", so the symbol falls back to system
// while the tooltip shows the stored text unchanged. A click then goes to system, and not on to
// light as it would from a real system value.
TEST_F(AppearanceToggleTest, AnUnknownStoredValueShowsSystemAndGoesToSystem)
{
    preferences.setValue(u"appearance"_s, u"Dark"_s);
    AppearanceToggleButton toggle(preferences, controller.get());
    EXPECT_EQ(toggle.symbolName(), u"circle.lefthalf.filled"_s);
    EXPECT_EQ(toggle.toolTip(), u"Appearance: Dark"_s);
    toggle.click();
    EXPECT_EQ(preferences.string(u"appearance"_s), u"system"_s);
}

TEST_F(AppearanceToggleTest, FollowsWritesFromElsewhere)
{
    AppearanceToggleButton toggle(preferences, controller.get());
    // No events are processed between the write and the checks, so the button has to update during
    // setValue itself.
    preferences.setValue(u"appearance"_s, u"dark"_s);
    EXPECT_EQ(toggle.symbolName(), u"moon"_s);
    EXPECT_EQ(toggle.toolTip(), u"Appearance: dark"_s);
    preferences.remove(u"appearance"_s);
    EXPECT_EQ(toggle.symbolName(), u"circle.lefthalf.filled"_s);
    EXPECT_EQ(toggle.toolTip(), u"Appearance: system"_s);
    EXPECT_TRUE(toggleLines().isEmpty()) << "only a click logs";
}

TEST_F(AppearanceToggleTest, AClickTouchesNoTheme)
{
    TestThemeEngine theme;
    const QString saved = theme->savedThemeID();
    // The spy starts before the button is made, so a token change caused by building it would
    // count too.
    QSignalSpy tokens(&theme.engine(), &ThemeEngine::tokensChanged);
    AppearanceToggleButton toggle(preferences, controller.get());
    toggle.click();
    EXPECT_EQ(tokens.count(), 0);
    EXPECT_EQ(theme->savedThemeID(), saved);
    EXPECT_EQ(theme->pendingThemeID(), std::nullopt);
}

// What the themed main window requires: every themed widget paints with the current theme's
// tokens for the scheme the controller gives the engine, and follows a preview at once.
TEST_F(AppearanceToggleTest, ThemedWidgetsFollowTheAppearanceAndThePreview)
{
    TestThemeEngine theme;
    // Unlike the fixture's controller, this one is given the engine, so the scheme reaches the
    // theme as well as the application's palette.
    AppearanceController themedController(&desktop, &theme.engine());
    WindowTheme windowTheme(theme.engine());
    // The windows are declared after the engine and the theme objects, so they are destroyed first
    // and no widget outlives the engine it paints from.
    QWidget mainWindow;
    auto *layout = new QHBoxLayout(&mainWindow);
    auto *toggle = new AppearanceToggleButton(preferences, &themedController, &mainWindow);
    auto *themed = new TButton(QString(), TButtonKind::secondary, &mainWindow);
    themed->setFixedSize(80, 30);
    layout->addWidget(toggle);
    layout->addWidget(themed);
    // A window kept without the engine: its widgets paint the default tokens in any scheme.
    QWidget about;
    WindowTheme::attach(&about, nullptr);
    auto *unthemed = new TButton(QString(), TButtonKind::secondary, &about);
    unthemed->setFixedSize(80, 30);
    mainWindow.show();
    about.show();

    // From an unset preference the first click would go to light and leave the scheme as it was;
    // starting at light makes it go to dark.
    preferences.setValue(u"appearance"_s, u"light"_s);
    toggle->click(); // light → dark
    ASSERT_EQ(applicationScheme(), ColorScheme::dark);
    // The middle of an 80 by 30 button with an empty label, so the pixel shows the fill and not
    // text.
    const QPoint centre(40, 15);
    EXPECT_TRUE(near(pixelAt(*themed, centre), theme->tokens(ColorScheme::dark).panel));

    toggle->click(); // dark → system, and the desktop prefers light
    ASSERT_EQ(applicationScheme(), ColorScheme::light);
    EXPECT_TRUE(near(pixelAt(*themed, centre), theme->tokens(ColorScheme::light).panel));
    EXPECT_TRUE(near(pixelAt(*unthemed, centre), ThemeTokens::defaultTokens().panel));

    // The application is light at this point, so the preview has to appear with its light palette.
    theme->preview(TovikTheme::aquarelle());
    EXPECT_TRUE(near(pixelAt(*themed, centre), TovikTheme::aquarelle().palette.light.panel));
    EXPECT_TRUE(near(pixelAt(*unthemed, centre), ThemeTokens::defaultTokens().panel));

    // The desktop turns dark while the application follows it.
    desktop.setColorScheme(ColorScheme::dark);
    EXPECT_TRUE(near(pixelAt(*themed, centre), TovikTheme::aquarelle().palette.dark.panel));
}

TEST_F(AppearanceToggleTest, RendersLightAndDark)
{
    QWidget bar;
    auto *layout = new QHBoxLayout(&bar);
    for (const QString &value : {u"system"_s, u"light"_s, u"dark"_s}) {
        // One key holds the appearance, so showing three values side by side takes three stores,
        // each with its own file.
        auto *store = new Preferences(dir.filePath(value + u".ini"_s));
        store->setValue(u"appearance"_s, value);
        // The button also works without a controller, and here it just has to show its stored
        // value.
        auto *toggle = new AppearanceToggleButton(*store, nullptr, &bar);
        // The button uses the store by reference, so the store must last as long as the button
        // does. destroyed is emitted from the QObject destructor, after the button's own
        // destructor has run, which makes it a point where the store can be deleted.
        QObject::connect(toggle, &QObject::destroyed, [store] { delete store; });
        layout->addWidget(toggle);
    }
    layout->addStretch();
    saveLightAndDarkScreenshots(bar, u"appearance-toggle"_s, QSize(160, 40));
    EXPECT_EQ(bar.findChildren<AppearanceToggleButton *>().size(), 3);
}

} // namespace
