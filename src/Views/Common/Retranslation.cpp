/*
 * Walks the application's widgets and passes each text they show through the translate function.
 * retranslateWidget handles the properties common to widgets, then those of the known widget
 * classes, then the widget's actions. Every property goes through update, which reads, translates
 * and writes back only a difference. The shown text is itself the lookup key, so translate has to
 * return unknown or already translated texts unchanged.
 */
#include "Views/Common/Retranslation.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

using Translate = std::function<QString(const QString &)>;

namespace {

// Sets only what changes, so that nothing is laid out or signalled for nothing.
template <class Get, class Set>
void update(const Translate &translate, Get get, Set set)
{
    const QString text = get();
    // Empty means unset. A label showing a picture also reports an empty text, and setting one
    // would replace the picture.
    if (text.isEmpty())
        return;
    const QString translated = translate(text);
    if (translated != text)
        set(translated);
}

void retranslateAction(QAction *action, const Translate &translate)
{
    update(translate, [&] { return action->text(); }, [&](const QString &t) { action->setText(t); });
    // An action with no tool tip of its own reports one derived from its text. Changing the text
    // first means the derived tip is already new here and need not be stored as a fixed one.
    update(translate, [&] { return action->toolTip(); }, [&](const QString &t) { action->setToolTip(t); });
    update(translate, [&] { return action->statusTip(); }, [&](const QString &t) { action->setStatusTip(t); });
}

} // namespace

void retranslateWidget(QWidget *widget, const Translate &translate)
{
    QWidget *w = widget;
    // Only a window's title is looked at; child widgets can carry one that is not shown as a
    // window title.
    if (w->isWindow())
        update(translate, [&] { return w->windowTitle(); }, [&](const QString &t) { w->setWindowTitle(t); });
    update(translate, [&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
    update(translate, [&] { return w->accessibleName(); }, [&](const QString &t) { w->setAccessibleName(t); });
    update(translate, [&] { return w->accessibleDescription(); },
           [&](const QString &t) { w->setAccessibleDescription(t); });

    if (auto *label = qobject_cast<QLabel *>(w))
        update(translate, [&] { return label->text(); }, [&](const QString &t) { label->setText(t); });
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        update(translate, [&] { return button->text(); }, [&](const QString &t) { button->setText(t); });
    if (auto *group = qobject_cast<QGroupBox *>(w))
        update(translate, [&] { return group->title(); }, [&](const QString &t) { group->setTitle(t); });
    // For input fields only the placeholder is handled; the typed content is never read or
    // changed.
    if (auto *field = qobject_cast<QLineEdit *>(w))
        update(translate, [&] { return field->placeholderText(); },
               [&](const QString &t) { field->setPlaceholderText(t); });
    if (auto *edit = qobject_cast<QTextEdit *>(w))
        update(translate, [&] { return edit->placeholderText(); }, [&](const QString &t) { edit->setPlaceholderText(t); });
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        update(translate, [&] { return edit->placeholderText(); }, [&](const QString &t) { edit->setPlaceholderText(t); });
    // Entries are rewritten in place by index, so the selection and item data stay as they are.
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            update(translate, [&] { return combo->itemText(i); }, [&](const QString &t) { combo->setItemText(i, t); });
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            update(translate, [&] { return tabs->tabText(i); }, [&](const QString &t) { tabs->setTabText(i, t); });
            update(translate, [&] { return tabs->tabToolTip(i); }, [&](const QString &t) { tabs->setTabToolTip(i, t); });
        }
    }
    // A menu's title is the text of its menu action, so it may already have changed through the
    // widget holding that action; the second pass then finds nothing to do.
    if (auto *menu = qobject_cast<QMenu *>(w))
        update(translate, [&] { return menu->title(); }, [&](const QString &t) { menu->setTitle(t); });
    for (QAction *action : w->actions())
        retranslateAction(action, translate);
}

void retranslateWidgets(const Translate &translate)
{
    // An action shared by several widgets is looked at more than once; its second look finds
    // the new text, which maps to itself.
    const QWidgetList widgets = QApplication::allWidgets();
    // The list also includes hidden widgets, so a closed page or menu is in the new language when
    // next shown.
    for (QWidget *widget : widgets)
        retranslateWidget(widget, translate);
}
