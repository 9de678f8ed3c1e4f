#include "Views/Common/ConfirmationBinding.h"

#include "Views/Common/DestructiveAlert.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

ConfirmationBinding::ConfirmationBinding(ConfirmationSpec spec, QWidget *host)
    : QObject(host), m_spec(std::move(spec)), m_host(host)
{
}

void ConfirmationBinding::sync()
{
    const std::optional<QString> target = m_spec.target();
    if (m_dialog && target == m_target)
        return;
    if (m_dialog && target && !m_spec.reopensOnNewTarget) {
        m_target = target;
        const QString title = m_spec.title();
        m_dialog->setWindowTitle(title);
        m_dialog->setText(title);
        m_dialog->setInformativeText(m_spec.message());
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
    const QPointer<ConfirmationBinding> self(this);
    QMessageBox *dialog = openDestructiveAlert(m_host, m_spec.title(), m_spec.message(), m_spec.confirmText, [self] {
        if (self && self->m_spec.run)
            self->m_spec.run();
    });
    dialog->setObjectName(m_spec.objectName);
    if (!m_spec.alternativeText.isEmpty()) {
        QPushButton *alternative = dialog->addButton(m_spec.alternativeText, QMessageBox::ActionRole);
        alternative->setObjectName(u"alert.alternative"_s);
        connect(dialog, &QMessageBox::finished, this, [this, dialog, alternative] {
            if (dialog->clickedButton() == alternative && m_spec.alternative)
                m_spec.alternative();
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
    m_dialog = nullptr;
    const std::optional<QString> target = std::exchange(m_target, std::nullopt);
    if (target && m_spec.target() == target && m_spec.clear)
        m_spec.clear();
}
