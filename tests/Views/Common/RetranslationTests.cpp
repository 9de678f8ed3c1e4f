/*
 * Checks that one call replaces the texts of existing widgets through a lookup function. The test
 * builds a window with many kinds of widget, runs the lookup over it and compares each text. What
 * the user typed, item data and texts the lookup does not know must come out as they were.
 */
#include "Views/Common/Retranslation.h"

#include <QtCore/QHash>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Known texts get their new form; everything else stays as it is.
QString toGerman(const QString &text)
{
    // "Name" and "Git" get a suffix so that their new form differs from the old one; with equal
    // forms a skipped widget would go unnoticed.
    static const QHash<QString, QString> table{
        {u"Fetch"_s, u"Abrufen"_s},    {u"Settings"_s, u"Einstellungen"_s}, {u"Name"_s, u"Name (de)"_s},
        {u"File"_s, u"Datei"_s},       {u"Quit"_s, u"Beenden"_s},         {u"Git"_s, u"Git (de)"_s},
        {u"Light"_s, u"Hell"_s},       {u"Dark"_s, u"Dunkel"_s},          {u"Identity"_s, u"Identität"_s},
        {u"Prune"_s, u"Bereinigen"_s}, {u"Tip"_s, u"Hinweis"_s},
    };
    return table.value(text, text);
}

TEST(Retranslation, EveryKindOfTextOfEveryWidgetIsLookedUpAgain)
{
    QWidget window;
    window.setWindowTitle(u"Settings"_s);
    auto *column = new QVBoxLayout(&window);
    auto *label = new QLabel(u"Fetch"_s);
    auto *own = new QLabel(u"origin/main"_s);
    auto *button = new QPushButton(u"Fetch"_s);
    button->setToolTip(u"Tip"_s);
    auto *check = new QCheckBox(u"Prune"_s);
    auto *field = new QLineEdit;
    field->setPlaceholderText(u"Name"_s);
    field->setText(u"Fetch"_s); // the user's own text
    auto *combo = new QComboBox;
    combo->addItem(u"Light"_s, u"light"_s);
    combo->addItem(u"Dark"_s, u"dark"_s);
    auto *group = new QGroupBox(u"Identity"_s);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, u"Git"_s);
    tabs->setTabToolTip(0, u"Git"_s);
    auto *bar = new QMenuBar;
    QMenu *file = bar->addMenu(u"File"_s);
    QAction *quit = file->addAction(u"Quit"_s);
    // The layout gives each widget the window as parent, so the window on the stack frees them all
    // at the end.
    for (QWidget *widget : std::initializer_list<QWidget *>{label, own, button, check, field, combo, group, tabs, bar})
        column->addWidget(widget);

    // The window is not passed in and was never shown, so the call has to find it by itself.
    retranslateWidgets(toGerman);

    EXPECT_EQ(window.windowTitle(), u"Einstellungen"_s);
    EXPECT_EQ(label->text(), u"Abrufen"_s);
    EXPECT_EQ(own->text(), u"origin/main"_s);
    EXPECT_EQ(button->text(), u"Abrufen"_s);
    EXPECT_EQ(button->toolTip(), u"Hinweis"_s);
    EXPECT_EQ(check->text(), u"Bereinigen"_s);
    EXPECT_EQ(field->placeholderText(), u"Name (de)"_s);
    // "Fetch" is in the table, so this would read "Abrufen" if the typed text were looked up like
    // the placeholder.
    EXPECT_EQ(field->text(), u"Fetch"_s);
    EXPECT_EQ(combo->itemText(0), u"Hell"_s);
    EXPECT_EQ(combo->itemText(1), u"Dunkel"_s);
    EXPECT_EQ(combo->itemData(1).toString(), u"dark"_s);
    EXPECT_EQ(group->title(), u"Identität"_s);
    EXPECT_EQ(tabs->tabText(0), u"Git (de)"_s);
    EXPECT_EQ(tabs->tabToolTip(0), u"Git (de)"_s);
    EXPECT_EQ(file->title(), u"Datei"_s);
    EXPECT_EQ(file->menuAction()->text(), u"Datei"_s);
    EXPECT_EQ(quit->text(), u"Beenden"_s);
}

} // namespace
