#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

// One kind of confirmation: what it says and what its answers do. The texts are read when the
// question opens and again when its target changes.
struct ConfirmationSetup
{
    QString objectName;
    // The destructive button.
    QString confirmText;
    std::function<QString()> title;
    std::function<QString()> message;
    // What the question is about; none while nothing waits. A changed target is a new question.
    std::function<std::optional<QString>()> target;
    // Forgets the target; after a dismissal, and after a confirmation that left it set.
    std::function<void()> clear;
    // The confirm button; runs while the target is still set.
    std::function<void()> run;
    // A second, non-destructive answer beside Cancel (e.g. "Stash File"); empty: none.
    QString alternativeText = {};
    std::function<void()> alternative = {};
    // How a new target is asked about while the question is open: a fresh dialog, or the open one
    // with its words changed.
    bool reopensOnNewTarget = true;
};

// Keeps one confirmation dialog in step with its setup's target: open while a target is set,
// asking about the new one when it changes, closed when it is cleared. A dismissal clears the
// target; the confirm button runs the action, then clears a target the action left set. The
// host calls sync after every change of the target.
class ConfirmationBinding final : public QObject
{
    Q_OBJECT

public:
    // The dialogs are window-modal over the host, which owns the binding.
    ConfirmationBinding(ConfirmationSetup setup, QWidget *host);

    void sync();
    // The open dialog; null while none is open.
    QMessageBox *dialog() const { return m_dialog; }

private:
    void open(const QString &target);
    void closed(QMessageBox *dialog);

    ConfirmationSetup m_setup;
    QWidget *m_host;
    QPointer<QMessageBox> m_dialog;
    // The target the open dialog asks about.
    std::optional<QString> m_target;
};
