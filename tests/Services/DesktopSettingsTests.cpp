/*
 * Checks how a desktop's colour scheme setting becomes an optional ColorScheme, from the raw D-Bus
 * value to the signal that announces a change. The value is converted by DesktopSettingsProtocol,
 * DesktopSettings strips the variants around it, and FakeDesktopSettings stands in for a desktop.
 * Unusable input and an unreachable bus both come out as nullopt, meaning no preference.
 */
#include "Services/DesktopSettings.h"

#include "support/FakeDesktopSettings.h"

#include <QtDBus/QDBusVariant>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SchemeCase
{
    const char *name;
    QVariant value;
    // nullopt covers both an explicit "no preference" and a value that is not understood.
    std::optional<ColorScheme> scheme;
};

void PrintTo(const SchemeCase &row, std::ostream *os) { *os << row.name; }

class PortalColorScheme : public testing::TestWithParam<SchemeCase>
{
};

TEST_P(PortalColorScheme, ReadsOnlyTheDocumentedNumbers)
{
    EXPECT_EQ(DesktopSettingsProtocol::colorSchemeFromValue(GetParam().value), GetParam().scheme);
}

// Signed and unsigned integers are both accepted, but text and floating-point values are refused
// even when they would convert to 1.
INSTANTIATE_TEST_SUITE_P(Values, PortalColorScheme,
                         testing::Values(SchemeCase{"1 prefers dark", QVariant(1u), ColorScheme::dark},
                                         SchemeCase{"2 prefers light", QVariant(2u), ColorScheme::light},
                                         SchemeCase{"0 has no preference", QVariant(0u), std::nullopt},
                                         SchemeCase{"3 is unknown", QVariant(3u), std::nullopt},
                                         SchemeCase{"a signed 1", QVariant(1), ColorScheme::dark},
                                         SchemeCase{"the text 1", QVariant(u"1"_s), std::nullopt},
                                         SchemeCase{"a real 1", QVariant(1.0), std::nullopt},
                                         SchemeCase{"nothing", QVariant(), std::nullopt}));

TEST(DesktopSettings, UnwrapsTheValueFromItsVariants)
{
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant(1u)));
    // A D-Bus reply can wrap a variant in another one, so unwrapping must go on until a plain
    // value is left.
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    EXPECT_EQ(DesktopSettings::unwrap(twice), QVariant(1u));
    EXPECT_EQ(DesktopSettings::unwrap(once), QVariant(1u));
    EXPECT_EQ(DesktopSettings::unwrap(QVariant(2u)), QVariant(2u));
}

TEST(DesktopSettings, WithoutASessionBusThereIsNoPreference)
{
    // A bus address that cannot be reached, as on a machine without a desktop session.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so this
    // flag decides between restoring and removing it.
    const bool wasSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    // Set before the object is created, so that it cannot pick up the real session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovik-test-bus");
    DesktopSettings settings;
    EXPECT_EQ(settings.read(u"org.freedesktop.appearance"_s, u"color-scheme"_s), std::nullopt);
    EXPECT_EQ(settings.colorScheme(), std::nullopt);
    if (wasSet)
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(FakeDesktopSettings, AnswersAndAnnouncesWhatTheTestSets)
{
    FakeDesktopSettings desktop;
    QSignalSpy changes(&desktop, &DesktopSettingsProtocol::settingChanged);
    EXPECT_EQ(desktop.colorScheme(), std::nullopt);
    desktop.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::dark);
    ASSERT_EQ(changes.count(), 1);
    // Index 0 is the first emission and index 1 its second argument, the setting's key.
    EXPECT_EQ(changes.at(0).at(1).toString(), u"color-scheme"_s);
    desktop.setColorScheme(std::nullopt);
    EXPECT_EQ(desktop.colorScheme(), std::nullopt);
}

} // namespace
