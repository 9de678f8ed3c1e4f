#include "App/AppParts.h"

#include "App/TovikApp.h"

#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {

QWidget *placeholder(const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

} // namespace

namespace AppParts {

MainViewParts mainView(TovikApp &)
{
    return MainViewParts::placeholders();
}

QWidget *openRepositoryWindow(TovikApp &)
{
    return placeholder(u"OpenRepositoryWindow"_s);
}

QWidget *aboutWindow(TovikApp &)
{
    return placeholder(u"AboutWindow"_s);
}

QWidget *settingsWindow(TovikApp &)
{
    return placeholder(u"SettingsView"_s);
}

} // namespace AppParts
