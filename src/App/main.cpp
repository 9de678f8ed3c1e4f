#include "App/TovikApp.h"
#include "Services/GitThreadPool.h"
#include "Services/Preferences.h"

#include <QtCore/QThreadPool>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tovik"_s);
    QApplication::setApplicationName(u"Tovik"_s);
    QApplication::setApplicationVersion(QStringLiteral(TOVIK_VERSION));
    QApplication::setDesktopFileName(u"com.tovik.Tovik"_s);
    QApplication::setWindowIcon(QIcon(u":/icons/com.tovik.Tovik.svg"_s));

    TovikApp tovik(Preferences::shared());
    tovik.showMainWindow();
    const int status = app.exec();
    // The quit has ended every git, but the threads that ran it still report to the program's
    // objects and read its statics: they end before those go.
    gitThreadPool()->waitForDone();
    return status;
}
