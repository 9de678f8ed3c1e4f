#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include "support/RecordingLogSink.h"
#include "support/TestPaths.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class Localization : public testing::Test
{
protected:
    QTemporaryDir dir;
    Preferences preferences{dir.path() + u"/prefs.ini"_s};
};

TEST_F(Localization, FirstStartIsEnglishWithoutABundle)
{
    RecordingLogSink sink;
    LocalizationManager manager(preferences);
    EXPECT_EQ(manager.currentLanguage(), u"en"_s);
    EXPECT_EQ(manager.lookup(u"Commit"_s), u"Commit"_s);
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=locale.switched lang=<private>"_s});
}

TEST_F(Localization, StoredLanguageIsUsedAndMissingTextsStayEnglish)
{
    preferences.setValue(u"appLanguage"_s, u"zh-Hans"_s);
    LocalizationManager manager(preferences);
    EXPECT_EQ(manager.lookup(u"Commit"_s), u"提交"_s);
    EXPECT_EQ(manager.lookup(u"A text nobody translated"_s), u"A text nobody translated"_s);
}

TEST_F(Localization, SwitchingAtRunTimeStoresLogsAndSignals)
{
    auto client = std::make_shared<RecordingUsageAnalyticsClient>();
    initializeUsageAnalytics(u"test-app"_s, client);
    LocalizationManager manager(preferences);
    RecordingLogSink sink;
    Log::setShowsPrivateData(true);

    manager.setLanguage(u"zh-Hans"_s);
    EXPECT_EQ(manager.lookup(u"Fetch"_s), u"获取"_s);
    manager.setLanguage(u"zh-Hans"_s); // the same code again: everything happens again
    manager.setLanguage(u"en"_s);
    EXPECT_EQ(manager.lookup(u"Fetch"_s), u"Fetch"_s);
    Log::setShowsPrivateData(false);

    EXPECT_EQ(preferences.string(u"appLanguage"_s), u"en"_s);
    EXPECT_EQ(sink.lines(u"app"_s), (QStringList{u"op=locale.switched lang=zh-Hans"_s,
                                                 u"op=locale.switched lang=zh-Hans"_s,
                                                 u"op=locale.switched lang=en"_s}));
    const auto sent = client->receivedSignals();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].name, u"locale.switched"_s);
    EXPECT_EQ(sent[0].parameters, (QMap<QString, QString>{{u"lang"_s, u"zh-Hans"_s}}));
    resetUsageAnalyticsForTesting();
}

TEST_F(Localization, UnknownLanguageLogsALoadFailureAndStaysEnglish)
{
    RecordingLogSink sink;
    Log::setShowsPrivateData(true);
    LocalizationManager manager(preferences);
    manager.setLanguage(u"xx"_s);
    manager.setLanguage(u"EN"_s); // not "en": looked up as a language of its own
    Log::setShowsPrivateData(false);
    EXPECT_EQ(manager.currentLanguage(), u"EN"_s);
    EXPECT_EQ(manager.lookup(u"Commit"_s), u"Commit"_s);
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error),
              (QStringList{u"op=locale.loadFailed lang=xx"_s, u"op=locale.loadFailed lang=EN"_s}));
    EXPECT_EQ(preferences.string(u"appLanguage"_s), u"EN"_s);
}

struct FormatCase
{
    QString text;
    QVariantList arguments;
    QString expected;
};

class LocalizedFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(LocalizedFormat, FillsPlaceholdersItself)
{
    EXPECT_EQ(localizedFormat(GetParam().text, GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LocalizedFormat, testing::Values(
    FormatCase{u"Fetched from %@"_s, {u"origin"_s}, u"Fetched from origin"_s},
    FormatCase{u"%ld files, %d dirs, %lld bytes"_s, {3, 4, 5000000000LL}, u"3 files, 4 dirs, 5000000000 bytes"_s},
    FormatCase{u"100%% of %@"_s, {u"x"_s}, u"100% of x"_s},
    FormatCase{u"%@ and %@"_s, {u"one"_s}, u"one and %@"_s},
    FormatCase{u"%2$@ before %1$@"_s, {u"a"_s, u"b"_s}, u"b before a"_s},
    // Without arguments nothing is processed.
    FormatCase{u"100%% %@ %d"_s, {}, u"100%% %@ %d"_s},
    // A value that looks like a placeholder is inserted as text, never formatted again.
    FormatCase{u"Switched to %@"_s, {u"%s%n"_s}, u"Switched to %s%n"_s}));

// --- The Chinese table against the program's texts

namespace {

QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'u' && i + 4 < text.size()) {
            out += QChar(char16_t(text.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            out += next;
    }
    return out;
}

// The texts of a piece of code: each run of adjacent string literals, joined, with its escapes read.
QStringList literalTexts(const QString &code)
{
    static const QRegularExpression run(uR"re((?:(?:u8|u|L)?"(?:[^"\\]|\\.)*"(?:_s)?\s*)+)re"_s);
    static const QRegularExpression literal(uR"re("((?:[^"\\]|\\.)*)")re"_s);
    QStringList texts;
    for (auto runs = run.globalMatch(code); runs.hasNext();) {
        QString text;
        for (auto parts = literal.globalMatch(runs.next().captured(0)); parts.hasNext();)
            text += unescape(parts.next().captured(1));
        texts.append(text);
    }
    return texts;
}

// The code from `from` up to the first of `stops` outside brackets and string literals.
QString codeUntil(const QString &source, qsizetype from, QStringView stops)
{
    int depth = 0;
    for (qsizetype i = from; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"') {
            for (++i; i < source.size() && source[i] != u'"'; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
            continue;
        }
        if (c == u'\'') {
            for (++i; i < source.size() && source[i] != u'\''; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
            continue;
        }
        if (depth == 0 && stops.contains(c))
            return source.mid(from, i - from);
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
    }
    return source.mid(from);
}

// The texts one file looks up: every literal of the first argument of a call of localized() or
// localizedFormat() (both sides of a choice between two texts included), and, for an argument
// that is a plain name, the literals assigned to that name in the same file.
QStringList textsLookedUpIn(const QString &source)
{
    static const QRegularExpression call(uR"re(\blocalized(?:Format)?\(\s*)re"_s);
    static const QRegularExpression name(uR"re(^\w+$)re"_s);
    QStringList texts;
    for (auto calls = call.globalMatch(source); calls.hasNext();) {
        const QString argument = codeUntil(source, calls.next().capturedEnd(), u",)").trimmed();
        QStringList found = literalTexts(argument);
        if (found.isEmpty() && name.match(argument).hasMatch()) {
            const QRegularExpression assigned(u"\\b"_s + argument + uR"re(\s*(?:=(?!=)|\{))re"_s);
            for (auto assignments = assigned.globalMatch(source); assignments.hasNext();)
                found += literalTexts(codeUntil(source, assignments.next().capturedEnd(), u";}"));
        }
        texts += found;
    }
    return texts;
}

} // namespace

// Every text the program's sources look up.
QStringList textsLookedUpInTheSources()
{
    QStringList texts;
    QDirIterator files(testSupportDir() + u"/../../src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &text : textsLookedUpIn(QString::fromUtf8(file.readAll()))) {
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    return texts;
}

// The reader finds the forms in which the program writes the texts it looks up.
TEST(ChineseTable, TheSourceReaderFindsEveryFormOfALookedUpText)
{
    const QString source = uR"src(
const QString kWarning = u"Force push "_s
                         u"rewrites history"_s;
void f(bool staged, int n)
{
    title->setText(localizedFormat(staged ? u"Staged (%d)"_s : u"Unstaged (%d)"_s, {n}));
    label->setText(localized(u"CURRENT BRANCH"_s));
    menu.addAction(localized(QStringLiteral("Copy")), this, [] {});
    QString format;
    if (staged)
        format = u"Stash failed: %@"_s;
    show(localizedFormat(format, {u"not a key"_s}), localized(kWarning), relocalized(u"Not here"_s));
    show(localized(u"Say \"hi\"\n"_s));
}
)src"_s;
    EXPECT_EQ(textsLookedUpIn(source),
              (QStringList{u"Staged (%d)"_s, u"Unstaged (%d)"_s, u"CURRENT BRANCH"_s, u"Copy"_s,
                           u"Stash failed: %@"_s, u"Force push rewrites history"_s, u"Say \"hi\"\n"_s}));
}

TEST(ChineseTable, TranslatesEveryTextTheProgramLooksUp)
{
    const QStringList texts = textsLookedUpInTheSources();
    // The sources were found: the program shows a good many texts.
    ASSERT_GT(texts.size(), 100);
    const LocalizationManager::Bundle bundle = LocalizationManager::loadBundle(u"zh-Hans"_s);
    ASSERT_NE(bundle, nullptr);
    QStringList untranslated;
    for (const QString &text : texts) {
        if (bundle->translate("Tovik", text.toUtf8().constData()).isEmpty())
            untranslated.append(text);
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(u"\n"_s).toStdString();
}

// A text shown in one language is found again in the next: windows already open follow a switch.
TEST_F(Localization, AShownTextIsLookedUpAgainInTheNewLanguage)
{
    LocalizationManager manager(preferences);
    const QString english = manager.lookup(u"Fetch"_s);
    manager.setLanguage(u"zh-Hans"_s);
    EXPECT_EQ(manager.relookup(english), u"获取"_s);
    const QString chinese = manager.lookup(u"Commit"_s);
    manager.setLanguage(u"en"_s);
    EXPECT_EQ(manager.relookup(chinese), u"Commit"_s);
    EXPECT_EQ(manager.relookup(u"获取"_s), u"Fetch"_s);
    // A heading shows its text in capitals.
    EXPECT_EQ(manager.relookup(u"FETCH"_s), u"FETCH"_s);
    manager.setLanguage(u"zh-Hans"_s);
    EXPECT_EQ(manager.relookup(u"FETCH"_s), u"获取"_s);
    manager.setLanguage(u"en"_s);
    // A text that never came from a lookup stays as it is.
    EXPECT_EQ(manager.relookup(u"origin/main"_s), u"origin/main"_s);
}
