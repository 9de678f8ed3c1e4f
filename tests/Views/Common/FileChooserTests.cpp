// The desktop's file dialogs run their own event loop, in which anything queued runs: a window or
// tab can be deleted while one is open. Each dialog here is opened over a parent that a queued
// call deletes; a dialog on the stack of the call that opened it is freed twice then (the sanitizer
// build stops), one on the heap goes with its parent and answers nothing.

#include "Views/Common/FileChooser.h"
#include "Views/Settings/SettingsPathRow.h"
#include "Views/Shell/RepositoryFolderChooser.h"

#include "support/FakeFileChooser.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct DialogCase
{
    const char *name;
    std::function<QString(QWidget *parent)> choose;
    friend void PrintTo(const DialogCase &dialog, std::ostream *out) { *out << dialog.name; }
};

class FileDialogLifetime : public testing::TestWithParam<DialogCase> {};

} // namespace

TEST_P(FileDialogLifetime, ADialogGoesWithItsParentAndAnswersNothing)
{
    auto *parent = new QWidget;
    parent->resize(400, 300);
    parent->show();
    QPointer<QWidget> alive(parent);
    bool ranInsideTheDialog = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ranInsideTheDialog = QApplication::activeModalWidget() != nullptr;
            delete alive.data();
        },
        Qt::QueuedConnection);
    // Never left waiting on a dialog that nothing closes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(5000);

    EXPECT_EQ(GetParam().choose(parent), QString());
    EXPECT_TRUE(ranInsideTheDialog);
    EXPECT_FALSE(alive);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogLifetime,
    testing::Values(DialogCase{"Open", [](QWidget *parent) { return openFileDialog()(parent, u"Open"_s, {}, {}); }},
                    DialogCase{"Save",
                               [](QWidget *parent) { return saveFileDialog()(parent, u"Save"_s, u"name"_s, {}); }},
                    DialogCase{"Folder", [](QWidget *parent) { return folderDialog()(parent, u"Folder"_s, {}, {}); }},
                    DialogCase{"Repository",
                               [](QWidget *parent) { return chooseRepositoryFolder(parent).value_or(QString()); }}),
    [](const testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

TEST(FileDialogLifetime, ARowDeletedWhileItsDialogIsOpenTakesNoAnswer)
{
    FakeFileChooser files;
    auto window = std::make_unique<QWidget>();
    auto *row = new SettingsPathRow(u"GPG Program"_s, u"/usr/bin"_s, files.chooser(), window.get());
    int edits = 0;
    QObject::connect(row, &SettingsPathRow::textEdited, [&] { ++edits; });
    files.whileAsking([&] { window.reset(); });
    files.answer(u"/usr/bin/gpg"_s);

    row->browseButton()->click();

    EXPECT_FALSE(window);
    EXPECT_EQ(edits, 0);
}
