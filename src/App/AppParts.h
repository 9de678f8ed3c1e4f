#pragma once

#include "Views/Shell/MainViewParts.h"

class QWidget;
class TovikApp;

// Where each area's views join the program: the panes of the main window and the contents of the
// secondary windows. A pane or window not built yet is a placeholder.
namespace AppParts {

MainViewParts mainView(TovikApp &app);
QWidget *openRepositoryWindow(TovikApp &app);
QWidget *aboutWindow(TovikApp &app);
QWidget *settingsWindow(TovikApp &app);

} // namespace AppParts
