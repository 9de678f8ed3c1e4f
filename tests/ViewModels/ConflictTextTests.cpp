#include "ViewModels/ConflictText.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using ConflictText::WorkingTreeKind;
using Failure = ConflictText::WorkingTreeRead::Failure;

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct FileCase
{
    const char *name;
    // Makes what stands at <folder>/f.txt.
    std::function<void(const QString &folder)> make;
    WorkingTreeKind kind;
    // What the editor's own read of it fails with; none when it reads (or is never read).
    std::optional<Failure> failure;
};

std::ostream &operator<<(std::ostream &os, const FileCase &c)
{
    return os << c.name;
}

const auto bytes = [](QByteArray content) {
    return [content](const QString &folder) { write(folder + u"/f.txt"_s, content); };
};

// Past one read's piece, with a character cut by the piece's end.
QByteArray longText()
{
    return QByteArray("a").repeated((1 << 20) - 1) + "\xE2\x82\xAC" + QByteArray("b").repeated(4096);
}

class WorkingTreeLook : public testing::TestWithParam<FileCase>
{
protected:
    QTemporaryDir folder;
};

} // namespace

// The check tells a file exactly as the editor's read would, without keeping or decoding it.
TEST_P(WorkingTreeLook, TellsTheFileAsTheEditorReadsIt)
{
    GetParam().make(folder.path());

    const ConflictText::WorkingTreeLook look = ConflictText::lookAtWorkingTree(folder.path(), u"f.txt"_s);

    EXPECT_EQ(look.kind, GetParam().kind);
    EXPECT_EQ(look.stamp.has_value(), QFileInfo(folder.filePath(u"f.txt"_s)).isFile()
                                          && !QFileInfo(folder.filePath(u"f.txt"_s)).isSymLink());
    // A pipe would hold the editor's read; isNotAFile keeps the editor from reading any of these.
    if (GetParam().kind != WorkingTreeKind::notAFile) {
        EXPECT_EQ(ConflictText::readWorkingTree(folder.path(), u"f.txt"_s).failure, GetParam().failure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WorkingTreeLook,
    testing::Values(
        FileCase{"Text", bytes("one\n<<<<<<< HEAD\ntwo\n=======\nthree\n>>>>>>> other\n"), WorkingTreeKind::text, {}},
        FileCase{"Empty", bytes(""), WorkingTreeKind::text, {}},
        FileCase{"ByteOrderMark", bytes("\xEF\xBB\xBFx\n"), WorkingTreeKind::text, {}},
        FileCase{"LongText", bytes(longText()), WorkingTreeKind::text, {}},
        FileCase{"Latin1", bytes("caf\xE9\n"), WorkingTreeKind::notUtf8, Failure::notUtf8},
        FileCase{"LongTextCutAtTheEnd", bytes(longText() + "\xE2\x82"), WorkingTreeKind::notUtf8, Failure::notUtf8},
        FileCase{"Nul", bytes(QByteArray("a\0b", 3)), WorkingTreeKind::binary, Failure::binary},
        FileCase{"Latin1ThenNulPastThePiece", bytes("\xE9" + longText() + QByteArray("\0", 1)), WorkingTreeKind::binary,
                 Failure::binary},
        FileCase{"Missing", [](const QString &) {}, WorkingTreeKind::missing, Failure::missing},
        FileCase{"Folder", [](const QString &folder) { QDir(folder).mkdir(u"f.txt"_s); }, WorkingTreeKind::notAFile,
                 {}},
        FileCase{"LinkToText",
                 [](const QString &folder) {
                     write(folder + u"/target.txt"_s, "text\n");
                     QFile::link(u"target.txt"_s, folder + u"/f.txt"_s);
                 },
                 WorkingTreeKind::notAFile, {}},
        FileCase{"NamedPipe",
                 [](const QString &folder) { ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/f.txt"_s), 0600), 0); },
                 WorkingTreeKind::notAFile, {}}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// A path through a file names nothing: it is missing, as a deleted file is.
TEST(ConflictTextWorkingTree, APathThroughAFileIsMissing)
{
    QTemporaryDir folder;
    write(folder.filePath(u"d"_s), "a file where a folder was\n");
    EXPECT_EQ(ConflictText::lookAtWorkingTree(folder.path(), u"d/f.txt"_s).kind, WorkingTreeKind::missing);
    EXPECT_EQ(ConflictText::readWorkingTree(folder.path(), u"d/f.txt"_s).failure, Failure::missing);
}

// A file whose stamp is the one looked at before is not read again; one written since is.
TEST(ConflictTextWorkingTree, AFileIsReadAgainOnlyOnceWritten)
{
    QTemporaryDir folder;
    write(folder.filePath(u"f.txt"_s), "text\n");
    const ConflictText::WorkingTreeLook first = ConflictText::lookAtWorkingTree(folder.path(), u"f.txt"_s);
    ASSERT_EQ(first.kind, WorkingTreeKind::text);
    ASSERT_TRUE(first.stamp);

    // A look that says otherwise for the same stamp is believed: the file was not read.
    const ConflictText::WorkingTreeLook known{WorkingTreeKind::binary, first.stamp};
    EXPECT_EQ(ConflictText::lookAtWorkingTree(folder.path(), u"f.txt"_s, known).kind, WorkingTreeKind::binary);

    // The same size and content, a new time.
    QFile file(folder.filePath(u"f.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("text\n");
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    file.close();
    const ConflictText::WorkingTreeLook again = ConflictText::lookAtWorkingTree(folder.path(), u"f.txt"_s, known);
    EXPECT_EQ(again.kind, WorkingTreeKind::text);
    EXPECT_NE(again.stamp, first.stamp);
}

namespace {

struct NotAFileCase
{
    const char *name;
    ConflictType type;
    std::function<void(const QString &folder)> make;
    bool notAFile;
};

std::ostream &operator<<(std::ostream &os, const NotAFileCase &c)
{
    return os << c.name;
}

class ConflictNotAFile : public testing::TestWithParam<NotAFileCase>
{
};

} // namespace

// What no change to the working tree can make editable; a missing file can be restored.
TEST_P(ConflictNotAFile, CountsOnlyWhatCannotBeMended)
{
    QTemporaryDir folder;
    GetParam().make(folder.path());
    ConflictEntry conflict;
    conflict.path = u"f.txt"_s;
    conflict.conflictType = GetParam().type;
    EXPECT_EQ(ConflictText::isNotAFile(folder.path(), conflict), GetParam().notAFile);
    const WorkingTreeKind kind = ConflictText::lookAtWorkingTree(folder.path(), conflict.path).kind;
    EXPECT_EQ(ConflictText::isNeverText(conflict, kind), GetParam().notAFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConflictNotAFile,
    testing::Values(
        NotAFileCase{"TextFile", ConflictType::bothModified, bytes("x\n"), false},
        NotAFileCase{"MissingFile", ConflictType::bothModified, [](const QString &) {}, false},
        NotAFileCase{"MissingFileModifiedByUs", ConflictType::deletedByThem, [](const QString &) {}, false},
        NotAFileCase{"MissingFileBothDeleted", ConflictType::bothDeleted, [](const QString &) {}, true},
        NotAFileCase{"Folder", ConflictType::bothAdded, [](const QString &folder) { QDir(folder).mkdir(u"f.txt"_s); },
                     true},
        NotAFileCase{"Link", ConflictType::bothModified,
                     [](const QString &folder) { QFile::link(u"elsewhere"_s, folder + u"/f.txt"_s); }, true}),
    [](const testing::TestParamInfo<NotAFileCase> &info) { return std::string(info.param.name); });
