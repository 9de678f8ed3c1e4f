#include "Support/Log.h"
#include "Services/DesktopSettings.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppearanceController.h"

#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tovik"_s);
    QApplication::setApplicationName(u"Tovik"_s);
    QApplication::setApplicationVersion(QStringLiteral(TOVIK_VERSION));
    QApplication::setDesktopFileName(u"com.tovik.Tovik"_s);
    QApplication::setWindowIcon(QIcon(u":/icons/com.tovik.Tovik.svg"_s));
    // One style in every appearance: the light and dark palettes are made for it.
    QApplication::setStyle(u"Fusion"_s);

    LocalizationManager::shared();
    initializeUsageAnalytics();
    Log::app().info("op=app.launched");
    sendUsageSignal(u"app.launched"_s);

    // Captures the platform's palette before anything replaces it.
    DesktopSettings desktopSettings;
    AppearanceController appearance(&desktopSettings);

    QMainWindow window;
    window.setWindowTitle(u"Tovik"_s);
    window.resize(1200, 800);
    window.show();

    QTimer::singleShot(0, &appearance, [&appearance] { applySavedAppearance(Preferences::shared(), appearance); });
    return app.exec();
}
