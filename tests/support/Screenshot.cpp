/*
 * Grabs a widget into a PNG in a folder beside the running program's own; if that folder can't be
 * made, the call fails the test and returns early.
 */
#include "support/Screenshot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../screenshots"_s);
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = QDir(folder).absoluteFilePath(name + u".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}
