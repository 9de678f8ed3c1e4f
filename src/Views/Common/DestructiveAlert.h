#pragma once

#include <QtCore/QString>

#include <functional>

class QMessageBox;
class QWidget;

// The one form of every confirmation of an action that destroys something: a window-modal
// message box whose "Cancel" is both the default and the escape button, so that Return or
// Escape never confirms, and whose confirm button has the destructive role.
//
// Opened with open(), deleted when closed. onConfirm runs only when the confirm button closed
// it; onClose runs after every close, confirmed or not, after onConfirm.
QMessageBox *openDestructiveAlert(QWidget *parent, const QString &title, const QString &message,
                                  const QString &confirmText, std::function<void()> onConfirm,
                                  std::function<void()> onClose = {});
