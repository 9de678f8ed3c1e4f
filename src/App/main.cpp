#include "Support/Log.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"

#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tovik"_s);
    QApplication::setApplicationName(u"Tovik"_s);
    QApplication::setDesktopFileName(u"com.tovik.Tovik"_s);
    QApplication::setWindowIcon(QIcon(u":/icons/com.tovik.Tovik.svg"_s));

    LocalizationManager::shared();
    initializeUsageAnalytics();
    Log::app().info("op=app.launched");
    sendUsageSignal(u"app.launched"_s);

    QMainWindow window;
    window.setWindowTitle(u"Tovik"_s);
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
