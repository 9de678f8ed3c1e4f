/*
 * Reconciles a message box with the target its setup reports. The host calls sync, which compares
 * that target with m_target and then leaves the box alone, rewords it or replaces it through open.
 * Every answer ends in the box's finished signal, whose handlers run in connection order: the
 * confirm action, the alternative, then closed, which drops the state and may clear the target.
 */
#include "Views/Common/ConfirmationBinding.h"

#include "Views/Common/DestructiveAlert.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

ConfirmationBinding::ConfirmationBinding(ConfirmationSetup setup, QWidget *host)
    : QObject(host), m_setup(std::move(setup)), m_host(host)
{
}

void ConfirmationBinding::sync()
{
    const std::optional<QString> target = m_setup.target();
    // Without the m_dialog test, an empty target would also match here; with no box and no target
    // the code below simply does nothing.
    if (m_dialog && target == m_target)
        return;
    if (m_dialog && target && !m_setup.reopensOnNewTarget) {
        m_target = target;
        const QString title = m_setup.title();
        m_dialog->setWindowTitle(title);
        m_dialog->setText(title);
        m_dialog->setInformativeText(m_setup.message());
        return;
    }
    // Forgotten first, so its closing leaves the target alone.
    if (const QPointer<QMessageBox> old = std::exchange(m_dialog, nullptr); old && old->isVisible())
        old->done(QDialog::Rejected);
    m_target.reset();
    if (target)
        open(*target);
}

void ConfirmationBinding::open(const QString &target)
{
    // The callback is handed over as a plain function, not tied to this object's lifetime, hence
    // the guarded pointer.
    const QPointer<ConfirmationBinding> self(this);
    QMessageBox *dialog = openDestructiveAlert(m_host, m_setup.title(), m_setup.message(), m_setup.confirmText, [self] {
        if (self && self->m_setup.run)
            self->m_setup.run();
    });
    dialog->setObjectName(m_setup.objectName);
    if (!m_setup.alternativeText.isEmpty()) {
        QPushButton *alternative = dialog->addButton(m_setup.alternativeText, QMessageBox::ActionRole);
        alternative->setObjectName(u"alert.alternative"_s);
        connect(dialog, &QMessageBox::finished, this, [this, dialog, alternative] {
            if (dialog->clickedButton() == alternative && m_setup.alternative)
                m_setup.alternative();
        });
    }
    // After the answers above: an action still finds its target set.
    connect(dialog, &QMessageBox::finished, this, [this, dialog] { closed(dialog); });
    m_dialog = dialog;
    m_target = target;
}

void ConfirmationBinding::closed(QMessageBox *dialog)
{
    // A replaced dialog's close belongs to no target any more.
    if (m_dialog != dialog)
        return;
    // Emptied before clear runs, so a sync called from there does not find the finished box.
    m_dialog = nullptr;
    const std::optional<QString> target = std::exchange(m_target, std::nullopt);
    // If the action moved the target from "a" to "b", "b" differs from the stored "a" and is kept.
    if (target && m_setup.target() == target && m_setup.clear)
        m_setup.clear();
}
