/*
 * Checks how FileInspector turns a path in a repository into facts (size, MIME type, encoding,
 * line count, folder entries, link target) and a policy for opening it. Each table row builds its
 * files in a fresh temporary folder, may change preferences, and compares the whole
 * FileInspection, so a wrong field fails even when the policy is right. The rows sit on both sides
 * of the limits for size, line count and the probe at a file's start. Separate tests cover a FIFO,
 * which must not block the caller, and the MIME type taken from a name alone.
 */
#include "Services/FileInspector.h"

#include "Services/Preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <map>
#include <ostream>

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace because GoogleTest looks it up in the namespace of
// FileInspection; inside, it would not be found. Absent values print as "(none)", which keeps an
// uncounted file apart from one with zero lines.
static void PrintTo(const FileInspection &inspection, std::ostream *os)
{
    const FileMetadata &m = inspection.metadata;
    *os << rawValue(inspection.policy).toStdString() << " size=" << m.size
        << " mime=" << m.mimeType.value_or(u"(none)"_s).toStdString() << " encoding="
        << (m.encoding ? QStringConverter::nameForEncoding(*m.encoding) : "(none)")
        << " lines=" << (m.lineCount ? QString::number(*m.lineCount).toStdString() : "(none)")
        << " binary=" << m.isBinary << " entries="
        << (m.directoryEntries ? m.directoryEntries->join(u',').toStdString() : "(none)")
        << " link=" << m.linkTarget.value_or(u"(none)"_s).toStdString();
}

namespace {

using Encoding = QStringConverter::Encoding;

// Creates missing parent folders first, so rows can name nested paths directly. A failed ASSERT
// leaves only this function; the caller goes on, with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The head, then zero bytes up to the size; the file system keeps the tail sparse.
void writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    // The file is written and closed before it is opened again by name for the resize. The size
    // must not be smaller than the head, as resize would then cut it off.
    writeFile(path, head);
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

// Each line is two bytes and ends in a line break, and the text after the last break counts as one
// more line: lines(5) is 10 bytes and is expected as 6 lines.
QByteArray lines(int count)
{
    return QByteArray("x\n").repeated(count);
}

const QByteArray pngHead = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
// As long as the probe that looks for zero bytes: a zero at offset 7,999 makes a file binary, one
// at offset 8,000 does not. Used as the head of a sparse file, it keeps the zero tail out of the
// probe, so the file still counts as text.
const QByteArray textHead(8'000, 'a');

// One arrangement of files with the inspection it should give. The make function may be null for a
// path that does not exist.
struct InspectionCase
{
    const char *name;
    // Makes the files under the root folder.
    std::function<void(const QString &root)> make;
    // Relative to the repo folder inside the temporary folder; an empty path means the repo folder
    // itself.
    QString path;
    FileInspection expected;
    // Preferences to set before the limits are read; a row that leaves this out runs with the
    // defaults.
    std::map<QString, QVariant> settings = {};
};

void PrintTo(const InspectionCase &row, std::ostream *os)
{
    *os << row.name;
}

// Expected result for content that is not binary. No line count means the lines were not counted,
// which happens from 10,000,000 bytes upwards, or that nothing could be read. The values are given
// by position, so they have to follow the field order of FileMetadata.
FileInspection textFile(quint64 size, std::optional<QString> mime, std::optional<Encoding> encoding,
                        std::optional<qint64> lineCount, FileOpenPolicy policy = FileOpenPolicy::text)
{
    return {FileMetadata{size, std::move(mime), encoding, lineCount, false, std::nullopt, std::nullopt}, policy};
}

// Binary content has neither encoding nor line count. The policy has no default, since it depends
// on the MIME type: image for a PNG, unsupported for the other rows.
FileInspection binaryFile(quint64 size, std::optional<QString> mime, FileOpenPolicy policy)
{
    return {FileMetadata{size, std::move(mime), std::nullopt, std::nullopt, true, std::nullopt, std::nullopt}, policy};
}

// A symbolic link as git stores it: the path it holds, one line of text.
FileInspection linkHolding(const QString &target, std::optional<QString> mime)
{
    // The size is that of the encoded target, not of the file it names: a link to "big.txt" has 7
    // bytes. The MIME type comes from the link's own name, so the caller passes it in.
    FileInspection inspection =
        textFile(quint64(QFile::encodeName(target).size()), std::move(mime), QStringConverter::Utf8, 1);
    inspection.metadata.linkTarget = target;
    return inspection;
}

// The target is stored exactly as given, so it may be relative or name nothing. The link's own
// folder is created first, because a row may put the link in a folder that holds nothing else.
void makeLink(const QString &target, const QString &linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()), 0)
        << linkPath.toStdString();
}

class InspectFile : public testing::TestWithParam<InspectionCase>
{
protected:
    // Made anew for each row and deleted with the fixture, so rows cannot see each other's files.
    QTemporaryDir root;
};

TEST_P(InspectFile, DecidesFactsAndPolicy)
{
    const InspectionCase &row = GetParam();
    ASSERT_TRUE(root.isValid());
    // The settings file lies beside the repo folder and not in it; otherwise it would appear in
    // the listing that RepositoryTopIsAFolder expects to hold only "f".
    Preferences preferences(root.path() + u"/settings/p.ini"_s);
    for (const auto &[key, value] : row.settings)
        preferences.setValue(key, value);
    // Calling an empty std::function would throw, and the row for a missing path has none.
    if (row.make)
        row.make(root.path() + u"/repo"_s);
    // Makes the repo folder for a row that creates nothing; where it already exists this changes
    // nothing.
    QDir().mkpath(root.path() + u"/repo"_s);

    // A copy, because the row is const and folder rows carry a size of 0 that is replaced below.
    FileInspection expected = row.expected;
    if (expected.policy == FileOpenPolicy::directory) {
        // A folder's size is whatever the file system says it is.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(root.path() + u"/repo/"_s + row.path).constData(), &info), 0);
        expected.metadata.size = quint64(info.st_size);
    }

    // The limits come from the preferences through readLimits, so the rows also test how odd
    // settings are brought into range.
    EXPECT_EQ(FileInspector::inspect(root.path() + u"/repo"_s, row.path,
                                     FileInspector::readLimits(preferences)),
              expected);
}

constexpr auto text = FileOpenPolicy::text;
// A file is large only when it is over a limit. By default 10,000,000 bytes and 15,000 lines are
// still text, one more of either is not. A largeFileSizeMB of 0 acts as 1, so 1,000,001 bytes are
// large; 500 acts as 100, so 100,000,001 are; the unreadable "500MB" gives the default. A
// largeFileLineCountK of 5 already makes 10,001 lines large, and with 31 a file of 30,000 lines is
// still text.
constexpr auto largeText = FileOpenPolicy::largeText;
// Expected when the probe holds no invalid sequence. A character cut by the probe's end is
// accepted if the file goes on: after 7,999 letters, C3 A9 leaves only C3 inside the 8,000 bytes
// and the file is still UTF-8. The same C3 as the last byte of the file is an error and gives
// Latin-1.
const auto utf8 = QStringConverter::Utf8;
// The fallback for text that is neither valid UTF-8 nor marked as UTF-16: a lone E9 byte in
// "caf\xE9\n" leads here, and so does UTF-16 text without its byte order mark.
const auto latin1 = QStringConverter::Latin1;
const std::optional<QString> noMime;
const QString plain = u"text/plain"_s;

// Size and line rows come in pairs around a limit, so moving a limit means changing the sizes, the
// line counts and the policies together. A missing path is expected as empty text without encoding
// or line count, unlike an empty file, which is UTF-8 with one line.
INSTANTIATE_TEST_SUITE_P(Rows, InspectFile, testing::Values(
    InspectionCase{"FolderListsEveryEntryByCodeUnit",
        [](const QString &r) {
            // The folder is named like an image to show that a folder gets no MIME type. Code unit
            // order puts "." (0x2E) before "B" (0x42) and "B" before "a" (0x61), so B.txt comes
            // ahead of a.txt. Only direct entries are listed: sub appears, deeper does not.
            writeFile(r + u"/dir.png/a.txt"_s, "a");
            writeFile(r + u"/dir.png/B.txt"_s, "b");
            writeFile(r + u"/dir.png/.hidden"_s, "");
            QDir().mkpath(r + u"/dir.png/sub/deeper"_s);
        },
        u"dir.png"_s,
        {FileMetadata{0, noMime, std::nullopt, std::nullopt, false,
                      QStringList{u".hidden"_s, u"B.txt"_s, u"a.txt"_s, u"sub"_s}, std::nullopt},
         FileOpenPolicy::directory}},
    InspectionCase{"RepositoryTopIsAFolder",
        [](const QString &r) { writeFile(r + u"/f"_s, "x"); },
        u""_s,
        {FileMetadata{0, noMime, std::nullopt, std::nullopt, false, QStringList{u"f"_s}, std::nullopt},
         FileOpenPolicy::directory}},
    InspectionCase{"EmptyFile",
        [](const QString &r) { writeFile(r + u"/empty.txt"_s, ""); },
        u"empty.txt"_s, textFile(0, plain, utf8, 1)},
    InspectionCase{"FiveLinesCountSix",
        [](const QString &r) { writeFile(r + u"/sub/five.txt"_s, lines(5)); },
        u"sub/five.txt"_s, textFile(10, plain, utf8, 6)},
    InspectionCase{"PngIsImage",
        [](const QString &r) { writeFile(r + u"/pic.png"_s, pngHead); },
        u"pic.png"_s, binaryFile(quint64(pngHead.size()), u"image/png"_s, FileOpenPolicy::image)},
    InspectionCase{"LargePngWithUpperCaseExtensionIsImage",
        [](const QString &r) { writeSparse(r + u"/PIC.PNG"_s, pngHead, 200'000'000); },
        u"PIC.PNG"_s, binaryFile(200'000'000, u"image/png"_s, FileOpenPolicy::image)},
    InspectionCase{"SvgIsText",
        [](const QString &r) { writeFile(r + u"/logo.svg"_s, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"); },
        u"logo.svg"_s, textFile(42, u"image/svg+xml"_s, utf8, 2)},
    InspectionCase{"LargeSvgIsLargeText",
        [](const QString &r) { writeSparse(r + u"/big.svg"_s, textHead, 10'000'001); },
        u"big.svg"_s, textFile(10'000'001, u"image/svg+xml"_s, utf8, std::nullopt, largeText)},
    InspectionCase{"BinaryWithoutExtensionIsUnsupported",
        [](const QString &r) { writeFile(r + u"/blob"_s, QByteArray("ab\0cd", 5)); },
        u"blob"_s, binaryFile(5, noMime, FileOpenPolicy::unsupported)},
    InspectionCase{"BinaryWithUnknownExtensionIsUnsupported",
        [](const QString &r) { writeFile(r + u"/data.tovikunknown"_s, QByteArray(10, '\0')); },
        u"data.tovikunknown"_s, binaryFile(10, noMime, FileOpenPolicy::unsupported)},
    // A device has no content to show, and opening one may act on it: a link to one is its path.
    InspectionCase{"LinkToADeviceIsOnlyItsPath",
        [](const QString &r) {
            // QFile::link does not create folders, so the repo folder has to exist before the link
            // is made.
            QDir().mkpath(r);
            QFile::link(u"/dev/null"_s, r + u"/null.txt"_s);
        },
        u"null.txt"_s, linkHolding(u"/dev/null"_s, plain)},
    // A link is never followed: what it points to plays no part, nor whether it exists.
    InspectionCase{"LinkToALargeFileIsOnlyItsPath",
        [](const QString &r) {
            // Following the link would give largeText with 10,000,001 bytes; the row expects text
            // with the 7 bytes of "big.txt".
            writeSparse(r + u"/big.txt"_s, textHead, 10'000'001);
            makeLink(u"big.txt"_s, r + u"/sub/to-big.txt"_s);
        },
        u"sub/to-big.txt"_s, linkHolding(u"big.txt"_s, plain)},
    InspectionCase{"LinkToABinaryFileIsOnlyItsPath",
        [](const QString &r) {
            // The link's name gives it the MIME type image/png, yet its policy is text, because
            // what is shown is the path and not a picture.
            writeFile(r + u"/pic.png"_s, pngHead);
            makeLink(u"pic.png"_s, r + u"/logo.png"_s);
        },
        u"logo.png"_s, linkHolding(u"pic.png"_s, u"image/png"_s)},
    InspectionCase{"LinkToAFolderIsOnlyItsPath",
        [](const QString &r) {
            // The target goes up and back into repo, so it names a real folder: a followed link
            // would give a folder listing here.
            writeFile(r + u"/dir/a.txt"_s, "a");
            makeLink(u"../repo/dir"_s, r + u"/folder-link"_s);
        },
        u"folder-link"_s, linkHolding(u"../repo/dir"_s, noMime)},
    InspectionCase{"DanglingLinkIsItsPath",
        [](const QString &r) { makeLink(u"/nowhere/at all"_s, r + u"/gone"_s); },
        u"gone"_s, linkHolding(u"/nowhere/at all"_s, noMime)},
    InspectionCase{"MissingPathIsEmptyText",
        nullptr, u"missing.png"_s, textFile(0, u"image/png"_s, std::nullopt, std::nullopt)},
    InspectionCase{"ZeroByteJustPastTheProbeIsNotBinary",
        [](const QString &r) { writeFile(r + u"/late.txt"_s, textHead + QByteArray(1, '\0')); },
        u"late.txt"_s, textFile(8'001, plain, utf8, 1)},
    InspectionCase{"ZeroByteAtTheProbesEndIsBinary",
        [](const QString &r) { writeFile(r + u"/late.txt"_s, textHead.left(7'999) + QByteArray(1, '\0')); },
        u"late.txt"_s, binaryFile(8'000, plain, FileOpenPolicy::unsupported)},
    InspectionCase{"AtTheLineCountCapIsTextUncounted",
        [](const QString &r) { writeSparse(r + u"/cap.txt"_s, textHead, 10'000'000); },
        u"cap.txt"_s, textFile(10'000'000, plain, utf8, std::nullopt)},
    InspectionCase{"OverTheSizeLimitIsLargeText",
        [](const QString &r) { writeSparse(r + u"/big.txt"_s, textHead, 10'000'001); },
        u"big.txt"_s, textFile(10'000'001, plain, utf8, std::nullopt, largeText)},
    InspectionCase{"AtTheLineLimitIsText",
        [](const QString &r) { writeFile(r + u"/l.txt"_s, lines(14'999)); },
        u"l.txt"_s, textFile(29'998, plain, utf8, 15'000)},
    InspectionCase{"OverTheLineLimitIsLargeText",
        [](const QString &r) { writeFile(r + u"/l.txt"_s, lines(15'000)); },
        u"l.txt"_s, textFile(30'000, plain, utf8, 15'001, largeText)},
    InspectionCase{"SmallestSizeLimit",
        [](const QString &r) { writeSparse(r + u"/m.txt"_s, textHead, 1'000'001); },
        u"m.txt"_s, textFile(1'000'001, plain, utf8, 1, largeText),
        {{u"largeFileSizeMB"_s, 0}}},
    InspectionCase{"AtTheSmallestSizeLimit",
        [](const QString &r) { writeSparse(r + u"/m.txt"_s, textHead, 1'000'000); },
        u"m.txt"_s, textFile(1'000'000, plain, utf8, 1),
        {{u"largeFileSizeMB"_s, 0}}},
    InspectionCase{"LargestSizeLimitKeepsTheLineCountCap",
        [](const QString &r) { writeSparse(r + u"/m.txt"_s, textHead, 10'000'001); },
        u"m.txt"_s, textFile(10'000'001, plain, utf8, std::nullopt),
        {{u"largeFileSizeMB"_s, 500}}},
    InspectionCase{"OverTheLargestSizeLimit",
        [](const QString &r) { writeSparse(r + u"/m.txt"_s, textHead, 100'000'001); },
        u"m.txt"_s, textFile(100'000'001, plain, utf8, std::nullopt, largeText),
        {{u"largeFileSizeMB"_s, 500}}},
    InspectionCase{"UnreadableSizeSettingIsTheDefault",
        [](const QString &r) { writeSparse(r + u"/m.txt"_s, textHead, 10'000'001); },
        u"m.txt"_s, textFile(10'000'001, plain, utf8, std::nullopt, largeText),
        {{u"largeFileSizeMB"_s, u"500MB"_s}}},
    InspectionCase{"SmallestLineLimit",
        [](const QString &r) { writeFile(r + u"/l.txt"_s, lines(10'000)); },
        u"l.txt"_s, textFile(20'000, plain, utf8, 10'001, largeText),
        {{u"largeFileLineCountK"_s, 5}}},
    InspectionCase{"LargestLineLimit",
        [](const QString &r) { writeFile(r + u"/l.txt"_s, lines(29'999)); },
        u"l.txt"_s, textFile(59'998, plain, utf8, 30'000),
        {{u"largeFileLineCountK"_s, 31}}},
    InspectionCase{"Latin1Text",
        [](const QString &r) { writeFile(r + u"/cafe.txt"_s, "caf\xE9\n"); },
        u"cafe.txt"_s, textFile(5, plain, latin1, 2)},
    InspectionCase{"Utf16WithByteOrderMark",
        // U+4E2D U+6587 little-endian: no zero byte, so not binary.
        [](const QString &r) { writeFile(r + u"/zh.txt"_s, QByteArray::fromHex("fffe2d4e8765")); },
        u"zh.txt"_s, textFile(6, plain, QStringConverter::Utf16, 1)},
    InspectionCase{"Utf16WithoutByteOrderMarkIsLatin1",
        [](const QString &r) { writeFile(r + u"/zh.txt"_s, QByteArray::fromHex("2d4e8765")); },
        u"zh.txt"_s, textFile(4, plain, latin1, 1)},
    InspectionCase{"Utf8CharacterCutByTheProbe",
        [](const QString &r) { writeFile(r + u"/cut.txt"_s, textHead.left(7'999) + "\xC3\xA9"); },
        u"cut.txt"_s, textFile(8'001, plain, utf8, 1)},
    InspectionCase{"FourByteCharacterCutByTheProbe",
        [](const QString &r) { writeFile(r + u"/cut.txt"_s, textHead.left(7'997) + "\xF0\x9F\x98\x80\n"); },
        u"cut.txt"_s, textFile(8'002, plain, utf8, 2)},
    InspectionCase{"Utf8CharacterCutAtTheFilesEnd",
        [](const QString &r) { writeFile(r + u"/cut.txt"_s, textHead.left(7'999) + "\xC3"); },
        u"cut.txt"_s, textFile(8'000, plain, latin1, 1)},
    InspectionCase{"InvalidSequenceAtTheProbesEnd",
        // E0 80 can begin no character, so it counts against UTF-8 even when cut.
        [](const QString &r) { writeFile(r + u"/cut.txt"_s, textHead.left(7'998) + "\xE0\x80\x80"); },
        u"cut.txt"_s, textFile(8'001, plain, latin1, 1)}),
    [](const auto &info) { return std::string(info.param.name); });

// Opening a FIFO for reading waits for a writer: the inspection must not open it at all.
TEST(InspectFifo, ReturnsWithoutWaitingForAWriter)
{
    QTemporaryDir root;
    // The .txt ending gives the FIFO a MIME type although nothing is read from it.
    const QString fifo = root.path() + u"/pipe.txt"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Runs on another thread so that the test can notice a hang. The captured references stay
    // valid because the future is declared after root and fifo, and its destructor waits for the
    // thread.
    auto inspection = std::async(std::launch::async, [&] {
        return FileInspector::inspect(root.path(), u"pipe.txt"_s, FileInspector::Limits());
    });
    // A guard against a hang, never a measure of speed.
    if (inspection.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // That same wait would hang the test while the inspection is still blocked, so the loop
        // below opens the write end until it returns. O_NONBLOCK makes that open fail at once when
        // there is no reader, and closing the write end gives a blocked reader its end of file.
        ADD_FAILURE() << "the inspection waited for a writer";
        // Lets each open that blocks return, so that the test can end.
        while (inspection.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        return;
    }
    // Unlike a missing path, which is empty text, a FIFO is unsupported; size 0 and the absent
    // encoding and line count show that no content was read.
    EXPECT_EQ(inspection.get(),
              (FileInspection{FileMetadata{0, u"text/plain"_s, std::nullopt, std::nullopt, false, std::nullopt,
                                           std::nullopt},
                              FileOpenPolicy::unsupported}));
}

struct MimeCase
{
    // Only the name counts; no file is created for these rows.
    QString path;
    std::optional<QString> mimeType;
};

void PrintTo(const MimeCase &row, std::ostream *os)
{
    *os << row.path.toStdString();
}

class MimeTypeForPath : public testing::TestWithParam<MimeCase> {};

TEST_P(MimeTypeForPath, FollowsTheLowerCasedExtension)
{
    EXPECT_EQ(FileInspector::mimeTypeForPath(GetParam().path), GetParam().mimeType);
}

// The extension is what follows the last dot of the last path component: "archive.tar.gz" is
// looked up as gz, and the dot in "a.png/Makefile" belongs to the folder and gives nothing. An
// empty extension, as in "trailing.", and an unknown one both give no type.
INSTANTIATE_TEST_SUITE_P(Rows, MimeTypeForPath, testing::Values(
    MimeCase{u"notes.TXT"_s, u"text/plain"_s},
    MimeCase{u"a/b.c/archive.tar.gz"_s, u"application/gzip"_s},
    MimeCase{u"a.png/Makefile"_s, std::nullopt},
    MimeCase{u"trailing."_s, std::nullopt},
    MimeCase{u"x.tovikunknown"_s, std::nullopt}));

} // namespace
