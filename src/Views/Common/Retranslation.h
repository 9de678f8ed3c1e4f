#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

// Puts every text of the application's widgets that came from a lookup into the language now
// chosen: labels, buttons, tabs, menus and their actions, titles, placeholders, tool tips and
// combo box entries. Texts built with arguments and texts of the user's own are left alone: the
// views show them anew on their next refresh. `translate` maps a shown text to its new form.
void retranslateWidgets(const std::function<QString(const QString &)> &translate);
void retranslateWidget(QWidget *widget, const std::function<QString(const QString &)> &translate);
