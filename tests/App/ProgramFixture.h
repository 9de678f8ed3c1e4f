#pragma once

#include "App/TovikApp.h"

#include "Models/ColorScheme.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include "support/EventLoop.h"
#include "support/FakeDesktopSettings.h"
#include "support/ScopedEnvironmentVariable.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The program as main puts it together (services, windows, menus, the real git service) over a
// temporary store and temporary folder. Only the platform's own dialogs are replaced: the open
// panel answers `chosenFolder` and remembers the window it was asked over.
class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tmp"))));
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        palette = QApplication::palette();
    }

    void TearDown() override
    {
        // Work the program started (a tab's loads, a fetch) ends before the next test.
        settleGitWork();
        app.reset();
        settleGitWork();
        resetUsageAnalyticsForTesting();
        QApplication::setPalette(palette);
    }

    // Builds the program and shows its main window, as main does.
    void start(ColorScheme scheme = ColorScheme::light)
    {
        auto desktop = std::make_unique<FakeDesktopSettings>();
        desktop->setColorScheme(scheme);
        TovikApp::PlatformDialogs dialogs;
        dialogs.chooseFolder = [this](QWidget *parent) -> std::optional<QString> {
            chooserParents.append(parent);
            return chosenFolder;
        };
        app = std::make_unique<TovikApp>(*preferences, std::move(desktop), std::move(dialogs));
        app->showMainWindow();
    }

    QTemporaryDir dir;
    ScopedEnvironmentVariable tmpdir{"TMPDIR", dir.filePath(QStringLiteral("tmp")).toUtf8()};
    std::unique_ptr<Preferences> preferences;
    QPalette palette;
    std::optional<QString> chosenFolder;
    QList<QPointer<QWidget>> chooserParents;
    std::unique_ptr<TovikApp> app;
};
