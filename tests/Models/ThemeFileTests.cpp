/*
 * Checks that a theme file either decodes as a whole or is refused with the kind and dotted path
 * of its first fault. The strictness rows start from the shipped theme, change its JSON object
 * with small mutations, turn it back into bytes and hand those to ThemeJSON::fromJson, so a row
 * differs from a valid file only in what it names. A row with a fault expects a throw, and a row
 * without one expects a decoded value that it may inspect. The other tests cover bytes that hold
 * no JSON object, the wording of errors, and equality of themes and fonts.
 */
#include "Models/Theme.h"
#include "Models/ThemeDecodeError.h"
#include "Models/ThemeJSON.h"

#include "support/ThemePrinters.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The theme file that ships with Tovik: a complete, valid file to take apart.
QJsonObject shippedTheme()
{
    QFile file(u":/Themes/tovik.theme.json"_s);
    // An empty object stands for a file that could not be opened or parsed, so callers have to
    // check for it before they rely on any key.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QJsonObject keeps its keys sorted, so these bytes do not follow the key order of the shipped
// file. No expectation can depend on the order in which keys were written there.
QByteArray bytesOf(const QJsonObject &object) { return QJsonDocument(object).toJson(); }

using Mutation = std::function<void(QJsonObject &)>;

// Applies change to the object that holds the last key of a dotted path.
void atParent(QJsonObject &root, const QStringList &path, const std::function<void(QJsonObject &, const QString &)> &change)
{
    // The recursion ends at the last key. For "colors.diff.addition" it passes through the root
    // and colors, then calls change with the diff object and "addition". The path needs at least
    // one key, which split guarantees for the callers here.
    if (path.size() == 1) {
        change(root, path.first());
        return;
    }
    // toObject returns a copy, and an empty object if the key is absent or holds something else. A
    // path through an absent group would therefore create that group.
    QJsonObject child = root.value(path.first()).toObject();
    atParent(child, path.mid(1), change);
    // Writes the changed copy back into its parent. Without this the change would be lost at every
    // level below the root.
    root.insert(path.first(), child);
}

Mutation removeKey(const char *path)
{
    // Only the pointer is captured, so path must outlive the mutation. String literals do.
    return [path](QJsonObject &root) {
        atParent(root, QString::fromUtf8(path).split(u'.'), [](QJsonObject &parent, const QString &key) {
            parent.remove(key);
        });
    };
}

Mutation setValue(const char *path, QJsonValue value)
{
    // The value is captured by copy because the mutation runs long after setValue has returned.
    // The inner lambda may hold it by reference, since atParent calls it before returning.
    return [path, value](QJsonObject &root) {
        atParent(root, QString::fromUtf8(path).split(u'.'), [&value](QJsonObject &parent, const QString &key) {
            // insert replaces a key that exists and adds one that does not, so the same helper
            // serves both the wrong-type rows and the extra-key rows.
            parent.insert(key, value);
        });
    };
}

Mutation renameKey(const char *path, const char *newName)
{
    return [path, newName](QJsonObject &root) {
        atParent(root, QString::fromUtf8(path).split(u'.'), [newName](QJsonObject &parent, const QString &key) {
            // The value has to be taken out before it goes in under the new name. The old key is
            // then gone, which lets a row show that keys differing only in case do not match.
            const QJsonValue value = parent.take(key);
            parent.insert(QString::fromUtf8(newName), value);
        });
    };
}

QJsonArray twentyColours()
{
    QJsonArray colours;
    // The number is written in decimal, padded to two digits: 0 gives "#000000" and 19 gives
    // "#000019". Decimal digits are also hex digits, so all twenty are valid colours and all
    // differ.
    for (int i = 0; i < 20; ++i)
        colours.append(u"#0000%1"_s.arg(i, 2, 10, QChar(u'0')));
    return colours;
}

// What a refused file must report. The path joins keys with dots and gives an array element by its
// index from zero, as in "colors.graph.lanePalette[1]".
struct Fault
{
    ThemeDecodeError::Kind kind;
    const char *path;
};

// One row: the mutations run in the order listed, and an empty fault means that the file must
// decode.
struct StrictCase
{
    const char *label;
    std::vector<Mutation> mutations;
    std::optional<Fault> fault;
    // For a file that decodes: what to check beyond that.
    std::function<void(const ThemeJSON &)> check = {};
};

// Found by gtest through the argument's namespace, so it has to stay beside StrictCase. A failure
// then shows the label instead of a dump of the row.
void PrintTo(const StrictCase &row, std::ostream *os) { *os << row.label; }

class ThemeFileStrictness : public testing::TestWithParam<StrictCase> {};

TEST_P(ThemeFileStrictness, DecodesOnlyAsAWhole)
{
    QJsonObject file = shippedTheme();
    // Stops here if the shipped theme could not be read. The mutations would otherwise work on an
    // empty object and the rows would fail for an unrelated reason.
    ASSERT_FALSE(file.isEmpty());
    for (const Mutation &mutate : GetParam().mutations)
        mutate(file);

    if (!GetParam().fault) {
        // An error thrown here is not caught in this test, so it leaves the body and gtest counts
        // the row as failed.
        const ThemeJSON theme = ThemeJSON::fromJson(bytesOf(file));
        if (GetParam().check)
            GetParam().check(theme);
        return;
    }
    try {
        ThemeJSON::fromJson(bytesOf(file));
        // Reached only when nothing was thrown. Without it a faulty file that decodes would pass
        // unnoticed.
        FAIL() << "decoded";
    } catch (const ThemeDecodeError &error) {
        EXPECT_EQ(error.kind(), GetParam().fault->kind) << error.errorDescription().toStdString();
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().fault->path));
    }
}

using K = ThemeDecodeError::Kind;

// Decoded on the first call and then shared, so rows that compare against the shipped theme do not
// parse it again.
const ThemeJSON &unchanged()
{
    static const ThemeJSON theme = ThemeJSON::fromJson(bytesOf(shippedTheme()));
    return theme;
}

// Order follows the declared fields, not the mutations: with diff.context and status.info both
// removed, status.info is reported, and id comes before colors, colors before fonts. Null is a
// fault for a required value, but null fonts or a null family count as absent. Version 1.0 is the
// integer 1, while 1.5 has a fraction and 1e19 exceeds the 64-bit limit of about 9.22e18.
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so that row fails if the number passes
// through one.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThemeFileStrictness,
    testing::Values(
        StrictCase{"colors without toast", {removeKey("colors.toast")}, Fault{K::missingKey, "colors.toast"}},
        StrictCase{"empty colors", {setValue("colors", QJsonObject())}, Fault{K::missingKey, "colors.status"}},
        StrictCase{"group lacking one key", {removeKey("colors.sidebar.remoteBadgeLocal")},
                   Fault{K::missingKey, "colors.sidebar.remoteBadgeLocal"}},
        StrictCase{"capitalised colour key", {renameKey("colors.diff.hunkHeader", "HunkHeader")},
                   Fault{K::missingKey, "colors.diff.hunkHeader"}},
        StrictCase{"capitalised group key", {renameKey("colors.fileStatus", "FileStatus")},
                   Fault{K::missingKey, "colors.fileStatus"}},
        StrictCase{"colour as a number", {setValue("colors.diff.addition", 5)},
                   Fault{K::typeMismatch, "colors.diff.addition"}},
        StrictCase{"colour object without hex", {setValue("colors.diff.addition", QJsonObject{{u"value"_s, u"#FFF"_s}})},
                   Fault{K::missingKey, "colors.diff.addition.hex"}},
        StrictCase{"colour object with a numeric hex", {setValue("colors.diff.addition", QJsonObject{{u"hex"_s, 1}})},
                   Fault{K::typeMismatch, "colors.diff.addition.hex"}},
        StrictCase{"colour null", {setValue("colors.diff.addition", QJsonValue::Null)},
                   Fault{K::nullValue, "colors.diff.addition"}},
        StrictCase{"group null", {setValue("colors.refs", QJsonValue::Null)}, Fault{K::nullValue, "colors.refs"}},
        StrictCase{"group as a string", {setValue("colors.refs", u"#FFF"_s)}, Fault{K::typeMismatch, "colors.refs"}},
        StrictCase{"lanePalette null", {setValue("colors.graph.lanePalette", QJsonValue::Null)},
                   Fault{K::nullValue, "colors.graph.lanePalette"}},
        StrictCase{"lanePalette as a string", {setValue("colors.graph.lanePalette", u"#FF0000"_s)},
                   Fault{K::typeMismatch, "colors.graph.lanePalette"}},
        StrictCase{"lanePalette with a number", {setValue("colors.graph.lanePalette", QJsonArray{u"#FF0000"_s, 3})},
                   Fault{K::typeMismatch, "colors.graph.lanePalette[1]"}},
        StrictCase{"version 1.5", {setValue("version", 1.5)}, Fault{K::typeMismatch, "version"}},
        StrictCase{"version as text", {setValue("version", u"1"_s)}, Fault{K::typeMismatch, "version"}},
        StrictCase{"version past 64 bits", {setValue("version", 1e19)}, Fault{K::typeMismatch, "version"}},
        StrictCase{"version null", {setValue("version", QJsonValue::Null)}, Fault{K::nullValue, "version"}},
        StrictCase{"id missing", {removeKey("id")}, Fault{K::missingKey, "id"}},
        StrictCase{"fonts without caption", {removeKey("fonts.caption")}, Fault{K::missingKey, "fonts.caption"}},
        StrictCase{"font size as text", {setValue("fonts.body.size", u"13"_s)}, Fault{K::typeMismatch, "fonts.body.size"}},
        StrictCase{"font family as a number", {setValue("fonts.body.family", 1)},
                   Fault{K::typeMismatch, "fonts.body.family"}},
        StrictCase{"fonts as an array", {setValue("fonts", QJsonArray())}, Fault{K::typeMismatch, "fonts"}},
        // The first fault in declared order, depth first, is the one reported.
        StrictCase{"two groups broken", {removeKey("colors.diff.context"), removeKey("colors.status.info")},
                   Fault{K::missingKey, "colors.status.info"}},
        StrictCase{"two keys of a group", {removeKey("colors.diff.hunkHeader"), removeKey("colors.diff.addition")},
                   Fault{K::missingKey, "colors.diff.addition"}},
        StrictCase{"colors and id", {removeKey("colors.toast"), removeKey("id")}, Fault{K::missingKey, "id"}},
        StrictCase{"colors before fonts", {removeKey("fonts.heading"), removeKey("colors.general")},
                   Fault{K::missingKey, "colors.general"}},
        StrictCase{"unchanged", {}, std::nullopt,
                   [](const ThemeJSON &theme) {
                       // Also shows that the trip through QJsonObject and back to bytes leaves a
                       // valid file, on which the other rows rest.
                       EXPECT_EQ(theme.id, u"tovik"_s);
                       EXPECT_EQ(theme.version, 1);
                   }},
        StrictCase{"fonts absent", {removeKey("fonts")}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.fonts, std::nullopt); }},
        StrictCase{"fonts null", {setValue("fonts", QJsonValue::Null)}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.fonts, std::nullopt); }},
        StrictCase{"family null", {setValue("fonts.body.family", QJsonValue::Null)}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.fonts->body.family, std::nullopt); }},
        StrictCase{"family empty", {setValue("fonts.body.family", u""_s)}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.fonts->body.family, u""_s); }},
        StrictCase{"version 1.0", {setValue("version", 1.0)}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.version, 1); }},
        StrictCase{"large version", {setValue("version", QJsonValue(qint64(9007199254740993LL)))}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.version, 9007199254740993LL); }},
        StrictCase{"extra keys everywhere",
                   {setValue("author", u"someone"_s), setValue("colors.extraGroup", QJsonObject()),
                    setValue("colors.diff.extra", 5), setValue("fonts.body.extra", true)},
                   std::nullopt, [](const ThemeJSON &theme) { EXPECT_EQ(theme, unchanged()); }},
        StrictCase{"colour object form", {setValue("colors.diff.addition", QJsonObject{{u"hex"_s, u"34C759"_s}, {u"x"_s, 1}})},
                   std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_EQ(theme.colors.diff.addition.hex(), u"#34C759"_s); }},
        StrictCase{"empty lanePalette", {setValue("colors.graph.lanePalette", QJsonArray())}, std::nullopt,
                   [](const ThemeJSON &theme) { EXPECT_TRUE(theme.colors.graph.lanePalette.isEmpty()); }},
        StrictCase{"twenty lanes", {setValue("colors.graph.lanePalette", twentyColours())}, std::nullopt,
                   [](const ThemeJSON &theme) {
                       // The size must be settled first, because first and last may not be called
                       // on an empty list.
                       ASSERT_EQ(theme.colors.graph.lanePalette.size(), 20);
                       EXPECT_EQ(theme.colors.graph.lanePalette.first().hex(), u"#000000"_s);
                       EXPECT_EQ(theme.colors.graph.lanePalette.last().hex(), u"#000019"_s);
                   }}));

// A row for bytes that fail before any key is looked at, so it carries a kind but no path.
struct DocumentCase
{
    const char *label;
    QByteArray bytes;
    ThemeDecodeError::Kind kind;
};

void PrintTo(const DocumentCase &row, std::ostream *os) { *os << row.label; }

class ThemeFileDocument : public testing::TestWithParam<DocumentCase> {};

TEST_P(ThemeFileDocument, IsOneJsonObject)
{
    try {
        ThemeJSON::fromJson(GetParam().bytes);
        FAIL() << "decoded";
    } catch (const ThemeDecodeError &error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
        // The fault lies in the document itself, so there is no key to name and the path is empty.
        EXPECT_EQ(error.path(), QString());
    }
}

// "[]" is well-formed JSON whose top level is not an object, hence a type mismatch. The other two
// do not parse at all.
INSTANTIATE_TEST_SUITE_P(Rows, ThemeFileDocument,
                         testing::Values(DocumentCase{"empty", "", K::notJSON},
                                         DocumentCase{"cut short", R"({"id": "x")", K::notJSON},
                                         DocumentCase{"array", "[]", K::typeMismatch}));

TEST(ThemeDecodeError, DescriptionNamesTheKindAndPath)
{
    EXPECT_EQ(ThemeDecodeError::missingKey(u"colors.toast"_s).errorDescription(),
              u"Invalid theme file: missing key colors.toast"_s);
    EXPECT_EQ(ThemeDecodeError::nullValue(u"colors.refs"_s).errorDescription(),
              u"Invalid theme file: null value at colors.refs"_s);
    EXPECT_EQ(ThemeDecodeError::typeMismatch(u"version"_s, u"an integer"_s).errorDescription(),
              u"Invalid theme file: wrong type at version (expected an integer)"_s);
    // Only the start is compared, which leaves the wording of the parser's detail free.
    EXPECT_TRUE(ThemeDecodeError::notJSON(u"garbage at offset 0"_s).errorDescription().startsWith(
        u"Invalid theme file: not JSON"_s));
}

TEST(Theme, EqualityIncludesWhereItCameFrom)
{
    const ThemeJSON json = unchanged();
    EXPECT_EQ(Theme(json, true), Theme(json, true));
    // The same JSON with a different flag must not compare equal.
    EXPECT_NE(Theme(json, true), Theme(json, false));
    // A copy is changed, so json still has its fonts for the comparison below.
    ThemeJSON withoutFonts = json;
    withoutFonts.fonts.reset();
    EXPECT_NE(Theme(withoutFonts, true), Theme(json, true));
}

TEST(ThemeFonts, DefaultSet)
{
    const ThemeFonts &fonts = ThemeFonts::defaults();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(fonts.heading, (ThemeFont{13, u"semibold"_s, u"default"_s, std::nullopt}));
    EXPECT_EQ(fonts.body, (ThemeFont{13, u"regular"_s, u"default"_s, std::nullopt}));
    EXPECT_EQ(fonts.caption, (ThemeFont{11, u"regular"_s, u"default"_s, std::nullopt}));
    EXPECT_EQ(fonts.monospaced, (ThemeFont{13, u"regular"_s, u"monospaced"_s, std::nullopt}));
    EXPECT_EQ(fonts.commitMessage, (ThemeFont{13, u"regular"_s, u"default"_s, std::nullopt}));
    // A family present but empty is not an absent family.
    EXPECT_NE((ThemeFont{13, u"regular"_s, u"default"_s, u""_s}), fonts.body);
}

} // namespace
