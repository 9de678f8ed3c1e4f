/*
 * Checks the about window from two sides: the widgets it builds from an AppInfo, optional credits
 * and an icon, and loadCredits(), which turns a file into text or nothing and logs the outcome.
 * The label tests start from fullInfo() and change just the fields they are about. The loading
 * tests share a fixture with a temporary folder and a log sink, because the logged lines are
 * compared as well as the result. Near the end, loadCredits() runs without a path and its text
 * goes into a window that is rendered light and dark.
 */
#include "Views/Settings/AboutWindow.h"

#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

AppInfo fullInfo()
{
    // The values are positional, so they depend on the order in which AppInfo declares its
    // members.
    return {u"Tovik"_s, u"Tovik"_s, u"1.2"_s, u"7"_s, u"Copyright © 2026 The Tovik authors"_s};
}

QIcon sampleIcon()
{
    // QIcon may hand out a smaller pixmap than asked for but does not enlarge one, so the source
    // has to be larger than the 96-pixel icon label.
    QPixmap pixmap(128, 128);
    // A new QPixmap has undefined contents until it is filled.
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// --- What the window says of the program

struct NameCase
{
    const char *label;
    std::optional<QString> displayName;
    std::optional<QString> bundleName;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failing row is printed as raw bytes.
void PrintTo(const NameCase &row, std::ostream *os) { *os << row.label; }

class AboutName : public testing::TestWithParam<NameCase> {};

TEST_P(AboutName, IsTheDisplayNameElseTheBundleNameElseTovik)
{
    // Both names are overwritten even when the row has none. In the "neither" row the expected
    // "Tovik" therefore comes from the window, not from fullInfo().
    AppInfo info = fullInfo();
    info.displayName = GetParam().displayName;
    info.bundleName = GetParam().bundleName;
    AboutWindow about(info, std::nullopt, QIcon());
    EXPECT_EQ(about.nameLabel()->objectName(), u"about.app-name"_s);
    EXPECT_EQ(about.nameLabel()->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, AboutName,
                         testing::Values(NameCase{"display", u"X"_s, u"B"_s, u"X"_s},
                                         // Present but empty still wins over the bundle name.
                                         NameCase{"emptyDisplay", u""_s, u"B"_s, u""_s},
                                         NameCase{"noDisplay", std::nullopt, u"B"_s, u"B"_s},
                                         NameCase{"neither", std::nullopt, std::nullopt, u"Tovik"_s}),
                         [](const auto &info) { return std::string(info.param.label); });

struct VersionCase
{
    const char *label;
    std::optional<QString> version;
    std::optional<QString> build;
    QString shown;
};

void PrintTo(const VersionCase &row, std::ostream *os) { *os << row.label; }

class AboutVersion : public testing::TestWithParam<VersionCase> {};

// Missing parts become empty text while the fixed characters stay. With neither value, "Version ",
// an empty version, " (" and ")" join to "Version  ()", with two spaces.
TEST_P(AboutVersion, PutsTheVersionFirstAndTheBuildInBrackets)
{
    AppInfo info = fullInfo();
    info.version = GetParam().version;
    info.build = GetParam().build;
    AboutWindow about(info, std::nullopt, QIcon());
    EXPECT_EQ(about.versionLabel()->objectName(), u"about.version"_s);
    EXPECT_EQ(about.versionLabel()->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, AboutVersion,
                         testing::Values(VersionCase{"both", u"1.2"_s, u"7"_s, u"Version 1.2 (7)"_s},
                                         VersionCase{"noBuild", u"1.2"_s, std::nullopt, u"Version 1.2 ()"_s},
                                         VersionCase{"neither", std::nullopt, std::nullopt, u"Version  ()"_s}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(AboutWindowTest, ShowsACopyrightOfSeveralLinesCentredAndLeavesAnEmptyOneOut)
{
    AppInfo info = fullInfo();
    info.copyright = u"Copyright © 2026 Ann\nAll rights reserved."_s;
    AboutWindow shown(info, std::nullopt, QIcon());
    ASSERT_NE(shown.copyrightLabel(), nullptr);
    // Looking the label up by object name as well proves that the accessor returns the widget that
    // is in the tree under that name.
    EXPECT_EQ(shown.findChild<QLabel *>(u"about.copyright"_s), shown.copyrightLabel());
    EXPECT_EQ(shown.copyrightLabel()->text(), info.copyright);
    // alignment() returns combined flags, so only the horizontal bit is tested and the vertical
    // one stays free.
    EXPECT_TRUE(shown.copyrightLabel()->alignment() & Qt::AlignHCenter);

    for (const std::optional<QString> &copyright : {std::optional<QString>(u""_s), std::optional<QString>()}) {
        info.copyright = copyright;
        AboutWindow hidden(info, std::nullopt, QIcon());
        EXPECT_EQ(hidden.copyrightLabel(), nullptr);
        EXPECT_EQ(hidden.findChild<QLabel *>(u"about.copyright"_s), nullptr);
    }
}

TEST(AboutWindowTest, ShowsTheIconAtNinetySixPixelsOnlyWhenThereIsOne)
{
    AboutWindow withIcon(fullInfo(), std::nullopt, sampleIcon());
    ASSERT_NE(withIcon.iconLabel(), nullptr);
    EXPECT_EQ(withIcon.iconLabel()->size(), QSize(96, 96));
    EXPECT_FALSE(withIcon.iconLabel()->pixmap().isNull());

    AboutWindow without(fullInfo(), std::nullopt, QIcon());
    EXPECT_EQ(without.iconLabel(), nullptr);
    EXPECT_EQ(without.findChild<QLabel *>(u"about.icon"_s), nullptr);
}

TEST(AboutWindowTest, ShowsTheCreditsOrSaysTheyAreUnavailable)
{
    AboutWindow with(fullInfo(), u"<p>Uses <b>QCoro</b> under the MIT License.</p>"_s, QIcon());
    EXPECT_EQ(with.objectName(), u"about.window"_s);
    EXPECT_EQ(with.findChild<QTextBrowser *>(u"about.credits-scroll"_s), with.creditsView());
    // toPlainText() drops the tags, so this passes only if the credits were parsed as HTML.
    EXPECT_EQ(with.creditsView()->toPlainText(), u"Uses QCoro under the MIT License."_s);
    EXPECT_TRUE(with.creditsView()->isReadOnly());
    // With openLinks on, QTextBrowser would follow a clicked link itself and replace the credits
    // with the target.
    EXPECT_FALSE(with.creditsView()->openLinks());
    EXPECT_EQ(with.acknowledgementsLabel()->text(), u"Acknowledgements"_s);

    AboutWindow without(fullInfo(), std::nullopt, QIcon());
    EXPECT_EQ(without.creditsView()->toPlainText(), u"Open source credits unavailable."_s);
}

// --- Loading the credits

class CreditsLoading : public testing::Test
{
protected:
    // Returns the full path. The local QFile closes when the function returns, so the bytes are
    // flushed before a loader opens the path. EXPECT is used because ASSERT needs a function
    // returning void.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir folder;
    // Created with the fixture, so it exists before a test body calls loadCredits().
    RecordingLogSink sink;
};

TEST_F(CreditsLoading, AReadableDocumentIsReturnedWholeAndLoggedOk)
{
    // The two escaped bytes are one character in UTF-8, so a loader that decoded byte by byte
    // would return a different string. The space after them ends the hex escape.
    const QByteArray html = "<p>Tovik uses ICU \xc2\xa9 Unicode, Inc.</p>";
    EXPECT_EQ(AboutWindow::loadCredits(write(u"Credits.html"_s, html)), QString::fromUtf8(html));
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::info), QStringList{u"op=about.creditsLoaded ok=true"_s});
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
}

TEST_F(CreditsLoading, AMissingDocumentGivesNoneAndOneInfoLine)
{
    EXPECT_EQ(AboutWindow::loadCredits(folder.filePath(u"missing.html"_s)), std::nullopt);
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=about.creditsLoaded ok=false"_s});
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
}

struct UnreadableCase
{
    const char *label;
    // When true, a directory is made at the credits path and bytes is ignored.
    bool folder;
    QByteArray bytes;
};

void PrintTo(const UnreadableCase &row, std::ostream *os) { *os << row.label; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from CreditsLoading.
class UnreadableCredits : public CreditsLoading, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableCredits, GiveNoneAndOneErrorLineWithoutTheirPath)
{
    QString path;
    // This is the row's flag; the plain name folder below is the fixture's temporary directory.
    if (GetParam().folder) {
        path = folder.filePath(u"Credits.html"_s);
        ASSERT_TRUE(QDir().mkpath(path));
    } else {
        path = write(u"Credits.html"_s, GetParam().bytes);
    }
    EXPECT_EQ(AboutWindow::loadCredits(path), std::nullopt);
    const QStringList errors = sink.lines(u"app"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"op=about.creditsLoaded reason="_s)) << errors[0].toStdString();
    // Longer than the bare prefix means that a reason really follows it.
    EXPECT_GT(errors[0].size(), QString(u"op=about.creditsLoaded reason="_s).size());
    EXPECT_FALSE(errors[0].contains(folder.path())) << errors[0].toStdString();
    // The ok=false line belongs to a missing document only.
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::info).isEmpty());
}

// In UTF-8 the byte e9 opens a three-byte sequence, but "<" follows instead of a continuation
// byte, so decoding must fail.
INSTANTIATE_TEST_SUITE_P(Rows, UnreadableCredits,
                         testing::Values(UnreadableCase{"folder", true, {}},
                                         UnreadableCase{"notUtf8", false, QByteArray("<p>caf\xe9</p>")}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CreditsLoading, TheShippedCreditsNameTheLibraries)
{
    const std::optional<QString> credits = AboutWindow::loadCredits();
    ASSERT_TRUE(credits.has_value());
    for (const QString &library : {u"Qt"_s, u"QCoro"_s, u"cmark-gfm"_s, u"ICU"_s})
        EXPECT_TRUE(credits->contains(library)) << library.toStdString();
    EXPECT_FALSE(AboutWindow::applicationIcon().isNull());
}

TEST(AboutWindowScreenshots, LightAndDark)
{
    AboutWindow about(fullInfo(), AboutWindow::loadCredits(), AboutWindow::applicationIcon());
    saveLightAndDarkScreenshots(about, u"about-window"_s, QSize(420, 500));
    EXPECT_TRUE(about.creditsView()->isVisible());
    // What the picture shows: the icon, and the name, version and copyright whole.
    EXPECT_TRUE(about.iconLabel()->isVisible());
    for (QLabel *label : {about.nameLabel(), about.versionLabel(), about.copyrightLabel()}) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(label->text().isEmpty());
        // A wrapping label may hold text wider than itself and still show it whole, so only labels
        // without word wrap are measured.
        if (!label->wordWrap()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << "cut: " << label->text().toStdString();
        }
    }
}

} // namespace
