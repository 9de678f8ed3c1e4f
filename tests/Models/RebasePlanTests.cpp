#include "Models/RebasePlan.h"

#include "support/QtPrinters.h"

#include <QtCore/QSet>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Draws a new random id on each call, so two entries built from the same arguments are not equal.
// Where equality is wanted, copy one entry instead.
RebaseTodoEntry entry(RebaseAction action, const QString &hash, const QString &subject)
{
    return RebaseTodoEntry{QUuid::createUuid(), action, hash, subject, std::nullopt, std::nullopt, QString()};
}

// The hash is "h" plus the first three characters of the subject: "A" gives "hA" and "Fix parser"
// gives "hFix". Subjects that begin alike therefore share a hash, which matters wherever the hash
// is used as a key.
RebaseTodoEntry commit(const QString &subject, RebaseAction action = RebaseAction::pick)
{
    return entry(action, u"h"_s + subject.left(3), subject);
}

RebaseTodoEntry execStep(std::optional<QString> command)
{
    RebaseTodoEntry step = entry(RebaseAction::exec, QString(), QString());
    step.execCommand = std::move(command);
    return step;
}

// With std::nullopt the entry stays a reword but has no message, and rewordMessagesByCommit leaves
// it out. An empty text is a message and is kept.
RebaseTodoEntry reword(const QString &subject, std::optional<QString> message)
{
    RebaseTodoEntry step = commit(subject, RebaseAction::reword);
    step.rewordMessage = std::move(message);
    return step;
}

// --- Actions

TEST(RebaseAction, ListsTheSevenActionsInMenuOrderWithGitsWords)
{
    const QList<RebaseAction> all = allRebaseActions();
    QStringList words;
    for (const RebaseAction action : all) {
        words.append(rawValue(action));
        // Each word must also lead back to the action it came from, so the two conversions can't
        // drift apart.
        EXPECT_EQ(rebaseActionFromRawValue(rawValue(action)), action);
    }
    EXPECT_EQ(words, (QStringList{u"pick"_s, u"reword"_s, u"edit"_s, u"squash"_s, u"fixup"_s,
                                  u"drop"_s, u"exec"_s}));
}

class UnknownActionText : public testing::TestWithParam<QString> {};

TEST_P(UnknownActionText, GivesNoAction)
{
    EXPECT_EQ(rebaseActionFromRawValue(GetParam()), std::nullopt);
}

// git's own todo accepts abbreviations and padding; the plan only its exact words.
INSTANTIATE_TEST_SUITE_P(Rows, UnknownActionText,
                         testing::Values(u"Pick"_s, u"p"_s, u" pick"_s, u"pick "_s, u"PICK"_s, u"x"_s,
                                         u"fixup -C"_s, QString()));

// --- Entries

TEST(RebaseTodoEntry, EqualityAndHashCoverEverySixFieldsIdIncluded)
{
    // The sample has a message but no exec command. That makes clearing the message in changed[4]
    // and setting an empty command in changed[5] real changes.
    const RebaseTodoEntry base = reword(u"Fix parser"_s, u"New message"_s);
    EXPECT_EQ(base, base);
    // Hashes can be compared only under the same seed, so 7 is passed throughout this test.
    EXPECT_EQ(qHash(base, 7), qHash(RebaseTodoEntry(base), 7));

    QList<RebaseTodoEntry> changed(6, base);
    changed[0].id = QUuid::createUuid();
    changed[1].action = RebaseAction::pick;
    changed[2].hash = u"other"_s;
    changed[3].subject = u"Fix parser "_s;
    changed[4].rewordMessage = std::nullopt;
    changed[5].execCommand = QString();
    QSet<size_t> hashes{qHash(base, 7)};
    for (const RebaseTodoEntry &other : changed) {
        EXPECT_NE(other, base);
        hashes.insert(qHash(other, 7));
    }
    // The base and its six variants must give seven different hashes. If qHash left out a field,
    // that variant would hash like the base and the size would be 6.
    EXPECT_EQ(hashes.size(), 7);

    // Absent and empty are different values, in equality and in the hash.
    RebaseTodoEntry emptyMessage = base;
    emptyMessage.rewordMessage = QString();
    EXPECT_NE(emptyMessage, changed[4]);
    EXPECT_NE(qHash(emptyMessage, 7), qHash(changed[4], 7));
}

// --- Todo text

TEST(RebaseTodoText, OneLinePerEntryEachEndedByALineFeed)
{
    const QList<RebaseTodoEntry> entries{entry(RebaseAction::pick, u"1a2b3c4"_s, u"Add parser"_s),
                                         entry(RebaseAction::reword, u"5d6e7f8"_s, u"Fix it"_s),
                                         execStep(u"make test"_s),
                                         entry(RebaseAction::drop, u"9a0b1c2"_s, u"Debug print"_s)};
    EXPECT_EQ(RebasePlan::todoText(entries),
              u"pick 1a2b3c4 Add parser\nreword 5d6e7f8 Fix it\nexec make test\ndrop 9a0b1c2 Debug print\n"_s);
}

struct TodoTextCase
{
    const char *label;
    QList<RebaseTodoEntry> entries;
    QString text;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the type it prints.
void PrintTo(const TodoTextCase &row, std::ostream *os)
{
    *os << row.label;
}

class RebaseTodoTextRow : public testing::TestWithParam<TodoTextCase> {};

TEST_P(RebaseTodoTextRow, WritesTheLinesUnchanged)
{
    EXPECT_EQ(RebasePlan::todoText(GetParam().entries), GetParam().text);
}

// Even an empty list gives one line feed. A missing subject or command leaves the blank before it
// in place, as in "pick abc ", and blanks inside a subject are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Rows, RebaseTodoTextRow,
    testing::Values(TodoTextCase{"no entries", {}, u"\n"_s},
                    TodoTextCase{"exec without command", {execStep(std::nullopt)}, u"exec \n"_s},
                    TodoTextCase{"exec with an empty command", {execStep(QString())}, u"exec \n"_s},
                    TodoTextCase{"empty subject", {entry(RebaseAction::pick, u"abc"_s, QString())},
                                 u"pick abc \n"_s},
                    // An exec is known by its action: hash and subject of such an entry are not written.
                    TodoTextCase{"exec carrying a hash",
                                 {[] {
                                     RebaseTodoEntry step = execStep(u"ls"_s);
                                     step.hash = u"abc"_s;
                                     return step;
                                 }()},
                                 u"exec ls\n"_s},
                    TodoTextCase{"each commit action",
                                 {entry(RebaseAction::edit, u"a"_s, u"A"_s),
                                  entry(RebaseAction::squash, u"b"_s, u"B"_s),
                                  entry(RebaseAction::fixup, u"c"_s, u"C  two  spaces"_s)},
                                 u"edit a A\nsquash b B\nfixup c C  two  spaces\n"_s}));

// --- Reword messages

TEST(RebaseRewordMessages, OnlyRewordsWithAMessageCountAndAnEmptyMessageIsOne)
{
    // This entry has a message but is a pick, so its hash "hP" must not turn up in the map: the
    // action decides, not the presence of a message.
    RebaseTodoEntry pickWithMessage = commit(u"P"_s);
    pickWithMessage.rewordMessage = u"ignored"_s;
    const QList<RebaseTodoEntry> entries{commit(u"X"_s, RebaseAction::drop), execStep(u"true"_s),
                                         reword(u"A"_s, std::nullopt), pickWithMessage,
                                         reword(u"B"_s, QString()), reword(u"C"_s, u"it's\ndone"_s)};
    // The keys come from commit(): B gives "hB" and C gives "hC". "hA" is missing because that
    // reword has no message, while "hB" stays with an empty one.
    EXPECT_EQ(RebasePlan::rewordMessagesByCommit(entries),
              (std::map<QString, QString>{{u"hB"_s, QString()}, {u"hC"_s, u"it's\ndone"_s}}));
    EXPECT_TRUE(RebasePlan::rewordMessagesByCommit({}).empty());
}

// --- Autosquash

struct Step
{
    QString subject;
    RebaseAction action;
    // Lets two lists of steps be compared as a whole, order included.
    bool operator==(const Step &) const = default;
};

void PrintTo(const Step &step, std::ostream *os)
{
    *os << rawValue(step.action).toStdString() << ' ' << step.subject.toStdString();
}

struct AutosquashCase
{
    const char *label;
    QList<RebaseTodoEntry> entries;
    QList<Step> expected;
};

void PrintTo(const AutosquashCase &row, std::ostream *os)
{
    *os << row.label;
}

class Autosquash : public testing::TestWithParam<AutosquashCase> {};

// The marker is taken off once, together with a single blank: "squash!  A" with two blanks looks
// for " A". "Fixup! A" and "fixup!A" are not markers, so they keep their place and their action.
// An exec step has an empty subject, which is why "fixup! " finds the last exec as its target.
TEST_P(Autosquash, MovesFixupsAndSquashesBehindTheirTarget)
{
    // The plan works on its own copy of the entries; the parameter stays unchanged for the
    // comparison below.
    RebasePlan plan{u"main"_s, GetParam().entries};
    plan.autosquash();

    QList<Step> steps;
    // std::as_const keeps the loop from detaching the list, which a range loop over a non-const
    // QList may do.
    for (const RebaseTodoEntry &e : std::as_const(plan.entries))
        steps.append({e.subject, e.action});
    EXPECT_EQ(steps, GetParam().expected);
    EXPECT_EQ(plan.onto, u"main"_s);

    // Entries are moved and given an action, never added, lost or otherwise changed.
    ASSERT_EQ(plan.entries.size(), GetParam().entries.size());
    // The sizes are equal and the ids distinct, so finding every old id proves that nothing was
    // added or lost.
    for (const RebaseTodoEntry &before : GetParam().entries) {
        // Matched by id, since rows may hold the same subject twice.
        const auto found = std::find_if(plan.entries.cbegin(), plan.entries.cend(),
                                        [&](const RebaseTodoEntry &e) { return e.id == before.id; });
        ASSERT_NE(found, plan.entries.cend());
        RebaseTodoEntry sameAction = *found;
        // Puts the old action back, the one field that may change, so the comparison of whole
        // entries covers all the others.
        sameAction.action = before.action;
        EXPECT_EQ(sameAction, before);
    }
}

const auto pick = RebaseAction::pick;
const auto fixup = RebaseAction::fixup;
const auto squash = RebaseAction::squash;

// The expected orders fit this procedure: take the marked commits out, then put them back from
// last to first, each right behind the last entry with its target's subject, or at the end if
// there is none. With A, fixup! Q and squash! R, the squash goes to the end first and the fixup
// after it, giving A, squash! R, fixup! Q. Two fixups of A keep their order this way. "fixup!
// fixup! A" looks for "fixup! A", which was taken out as well, so it ends up behind B.
INSTANTIATE_TEST_SUITE_P(
    Rows, Autosquash,
    testing::Values(
        AutosquashCase{"empty", {}, {}},
        AutosquashCase{"two targets, two fixups of one",
                       {commit(u"A"_s), commit(u"B"_s), commit(u"fixup! A"_s), commit(u"squash! B"_s),
                        commit(u"fixup! A"_s)},
                       {{u"A"_s, pick},
                        {u"fixup! A"_s, fixup},
                        {u"fixup! A"_s, fixup},
                        {u"B"_s, pick},
                        {u"squash! B"_s, squash}}},
        AutosquashCase{"the last of equal subjects is the target",
                       {commit(u"X"_s), commit(u"Y"_s), commit(u"X"_s), commit(u"fixup! X"_s)},
                       {{u"X"_s, pick}, {u"Y"_s, pick}, {u"X"_s, pick}, {u"fixup! X"_s, fixup}}},
        AutosquashCase{"targets not found go to the end, last first",
                       {commit(u"A"_s), commit(u"fixup! Q"_s), commit(u"squash! R"_s)},
                       {{u"A"_s, pick}, {u"squash! R"_s, squash}, {u"fixup! Q"_s, fixup}}},
        AutosquashCase{"other letter case or no blank stays",
                       {commit(u"A"_s), commit(u"Fixup! A"_s, RebaseAction::edit), commit(u"fixup!A"_s)},
                       {{u"A"_s, pick}, {u"Fixup! A"_s, RebaseAction::edit}, {u"fixup!A"_s, pick}}},
        AutosquashCase{"a target standing after its fixup",
                       {commit(u"fixup! B"_s), commit(u"A"_s), commit(u"B"_s), commit(u"C"_s)},
                       {{u"A"_s, pick}, {u"B"_s, pick}, {u"fixup! B"_s, fixup}, {u"C"_s, pick}}},
        AutosquashCase{"a dropped fixup becomes a fixup",
                       {commit(u"A"_s), commit(u"fixup! A"_s, RebaseAction::drop)},
                       {{u"A"_s, pick}, {u"fixup! A"_s, fixup}}},
        AutosquashCase{"fixup is tested before squash",
                       {commit(u"squash! A"_s), commit(u"fixup! squash! A"_s), commit(u"A"_s)},
                       {{u"A"_s, pick}, {u"squash! A"_s, squash}, {u"fixup! squash! A"_s, fixup}}},
        AutosquashCase{"a moved entry is never a target",
                       {commit(u"A"_s), commit(u"fixup! A"_s), commit(u"fixup! fixup! A"_s), commit(u"B"_s)},
                       {{u"A"_s, pick}, {u"fixup! A"_s, fixup}, {u"B"_s, pick}, {u"fixup! fixup! A"_s, fixup}}},
        AutosquashCase{"a doubled blank looks for a subject with a leading blank",
                       {commit(u" A"_s), commit(u"A"_s), commit(u"squash!  A"_s), commit(u"B"_s)},
                       {{u" A"_s, pick}, {u"squash!  A"_s, squash}, {u"A"_s, pick}, {u"B"_s, pick}}},
        AutosquashCase{"an empty target lands after the last exec step",
                       {execStep(u"make"_s), commit(u"A"_s), execStep(u"test"_s), commit(u"B"_s),
                        commit(u"fixup! "_s)},
                       {{QString(), RebaseAction::exec},
                        {u"A"_s, pick},
                        {QString(), RebaseAction::exec},
                        {u"fixup! "_s, fixup},
                        {u"B"_s, pick}}}));

} // namespace
