/*
 * Builds the warning box, connects the answer handling to its finished signal and opens it without
 * blocking. The returned pointer lets the caller name the box, add buttons or connect further
 * handlers, which then run after onConfirm and onClose. The box deletes itself on close, so a
 * caller that keeps the pointer must guard it.
 */
#include "Views/Common/DestructiveAlert.h"

#include "Services/LocalizationManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

QMessageBox *openDestructiveAlert(QWidget *parent, const QString &title, const QString &message,
                                  const QString &confirmText, std::function<void()> onConfirm,
                                  std::function<void()> onClose)
{
    auto *alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(message);
    // Names and URLs in the message are the user's data, never markup.
    alert->setTextFormat(Qt::PlainText);
    // The box's text format does not cover the informative label, a child that exists only once
    // setInformativeText has been called, so this lookup must follow that call.
    if (auto *informative = alert->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    QPushButton *cancel = alert->addButton(localized(u"Cancel"_s), QMessageBox::RejectRole);
    QPushButton *confirm = alert->addButton(confirmText, QMessageBox::DestructiveRole);
    cancel->setObjectName(u"alert.cancel"_s);
    confirm->setObjectName(u"alert.confirm"_s);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    const QPointer<QPushButton> confirmButton(confirm);
    QObject::connect(alert, &QMessageBox::finished, alert,
                     [alert, confirmButton, onConfirm = std::move(onConfirm), onClose = std::move(onClose)] {
                         // A box closed by code has no clicked button; the null test keeps that
                         // from equalling a vanished confirm button.
                         const bool confirmed = confirmButton && alert->clickedButton() == confirmButton;
                         if (confirmed && onConfirm)
                             onConfirm();
                         if (onClose)
                             onClose();
                     });
    alert->open();
    return alert;
}
