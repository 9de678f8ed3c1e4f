/*
 * Checks the editable list behind the rebase sheet without running git. Entries are built by small
 * helpers, put in through fillIfEmpty and then changed by the model's own calls, after which the
 * tests read back the order, the actions and whether Start is offered. Rows are addressed by
 * position for moves and actions, but by id for removal and reword messages. Subjects are single
 * letters in many tests, so the order of a list can be compared as one short string.
 */
#include "ViewModels/RebaseEntriesModel.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The id is new on each call, so two entries with the same hash and subject still differ. The
// message fields are left at their defaults.
RebaseTodoEntry commit(const QString &hash, const QString &subject, RebaseAction action = RebaseAction::pick)
{
    RebaseTodoEntry entry;
    entry.id = QUuid::createUuid();
    entry.action = action;
    entry.hash = hash;
    entry.subject = subject;
    return entry;
}

// The command is optional so that a step with no command at all (nullopt) can be told from one
// whose command is empty.
RebaseTodoEntry exec(const std::optional<QString> &command)
{
    RebaseTodoEntry entry;
    entry.id = QUuid::createUuid();
    entry.action = RebaseAction::exec;
    entry.execCommand = command;
    return entry;
}

QList<RebaseTodoEntry> fourCommits()
{
    return {commit(u"aaaaaaa1"_s, u"A"_s), commit(u"bbbbbbb2"_s, u"B"_s), commit(u"ccccccc3"_s, u"C"_s),
            commit(u"ddddddd4"_s, u"D"_s)};
}

// An exec step has an empty subject and adds nothing to the string, so four commits with exec
// steps among them still read "ABCD".
QString subjects(const RebaseEntriesModel &model)
{
    QString order;
    for (const RebaseTodoEntry &entry : model.entries())
        order += entry.subject;
    return order;
}

} // namespace

TEST(RebaseEntriesModel, FillsFromTheListedEntriesOnlyWhileEmpty)
{
    RebaseEntriesModel model;
    // An empty list leaves the model empty, so the fill that follows still takes effect.
    model.fillIfEmpty({});
    EXPECT_EQ(model.rowCount(), 0);
    model.fillIfEmpty(fourCommits());
    ASSERT_EQ(model.rowCount(), 4);
    model.setAction(1, RebaseAction::drop);
    // A second showing keeps the edits.
    model.fillIfEmpty(fourCommits());
    EXPECT_EQ(model.entries().at(1).action, RebaseAction::drop);
    EXPECT_EQ(subjects(model), u"ABCD"_s);
}

struct MoveCase
{
    const char *name;
    int source;
    int count;
    // The gap the rows are dropped into, counted before the move: 0 is above the first of four
    // rows and 4 is below the last.
    int destination;
    bool moves;
    QString order;
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class RebaseEntriesMove : public testing::TestWithParam<MoveCase> {};

// The destination is counted in the list before the move, as a list view's drop gives it.
TEST_P(RebaseEntriesMove, MovesRowsAsAListDropDoes)
{
    RebaseEntriesModel model;
    // The tester listens to the model's signals and ends the run if rows are moved without
    // matching begin and end notices, which a comparison of the final order would miss.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fillIfEmpty(fourCommits());
    const MoveCase &c = GetParam();
    // With source 0, count 1 and destination 3, A leaves the top and lands before D, giving
    // "BCAD". Its row afterwards is 2, not 3, because the rows above the gap moved up by one.
    EXPECT_EQ(model.moveRows({}, c.source, c.count, {}, c.destination), c.moves);
    EXPECT_EQ(subjects(model), c.order);
    // The plan has to follow the new order too, since the plan is what gets run.
    EXPECT_EQ(model.plan(u"main"_s).entries, model.entries());
}

// A destination equal to the source, or to the source plus the count, is where the rows already
// are: moving row 1 to gap 1 or gap 2 changes nothing and returns false. Gap 5 lies outside a list
// of four rows and is refused as well.
INSTANTIATE_TEST_SUITE_P(Cases, RebaseEntriesMove,
                         testing::Values(MoveCase{"first_down_past_two", 0, 1, 3, true, u"BCAD"_s},
                                         MoveCase{"first_to_end", 0, 1, 4, true, u"BCDA"_s},
                                         MoveCase{"last_to_top", 3, 1, 0, true, u"DABC"_s},
                                         MoveCase{"block_of_two_to_end", 0, 2, 4, true, u"CDAB"_s},
                                         MoveCase{"block_of_two_up", 2, 2, 1, true, u"ACDB"_s},
                                         MoveCase{"onto_itself", 1, 1, 1, false, u"ABCD"_s},
                                         MoveCase{"just_after_itself", 1, 1, 2, false, u"ABCD"_s},
                                         MoveCase{"past_the_end", 0, 1, 5, false, u"ABCD"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RebaseEntriesModel, RemovesOnlyTheExecStepWithThatId)
{
    RebaseEntriesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fillIfEmpty(fourCommits());
    model.appendExec();
    model.appendExec();
    ASSERT_EQ(model.rowCount(), 6);
    // Kept as a copy, so its id can still be used while the list it came from is being changed.
    const RebaseTodoEntry added = model.entries().at(4);
    EXPECT_EQ(added.action, RebaseAction::exec);
    // An optional without a value equals no string, so this also shows that a new step holds an
    // empty command and not nullopt.
    EXPECT_EQ(added.execCommand, QString());
    EXPECT_TRUE(added.hash.isEmpty() && added.subject.isEmpty() && !added.rewordMessage);
    // Two new exec steps have the same content, so the id is what tells them apart.
    EXPECT_NE(added.id, model.entries().at(5).id);

    model.removeEntries(added.id);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(subjects(model), u"ABCD"_s);
    EXPECT_EQ(model.entries().at(4).action, RebaseAction::exec);
    // An id that is not in the list removes nothing.
    model.removeEntries(QUuid::createUuid());
    EXPECT_EQ(model.rowCount(), 5);
}

struct StartCase
{
    const char *name;
    QList<RebaseTodoEntry> entries;
    bool canStart;
    // Refused with a sentence: git would refuse the plan.
    bool saysWhy = false;
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class RebaseEntriesStart : public testing::TestWithParam<StartCase> {};

// There are two kinds of refusal. A list with nothing to run, or with an exec step still lacking a
// usable command, turns Start off without a word. A squash or fixup with no earlier commit turns
// it off and gives the sentence.
TEST_P(RebaseEntriesStart, StartsOnlyWithSomethingToRunAndRunnableExecSteps)
{
    RebaseEntriesModel model;
    model.fillIfEmpty(GetParam().entries);
    EXPECT_EQ(model.canStart(), GetParam().canStart);
    EXPECT_EQ(model.startRefusal(),
              GetParam().saysWhy ? u"The first commit cannot be squashed or fixed up: there is no earlier commit in the "
                                   u"rebase to combine it with."_s
                                 : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RebaseEntriesStart,
    testing::Values(
        StartCase{"empty", {}, false},
        StartCase{"one_pick", {commit(u"a"_s, u"A"_s)}, true},
        StartCase{"all_drop", {commit(u"a"_s, u"A"_s, RebaseAction::drop), commit(u"b"_s, u"B"_s, RebaseAction::drop)},
                  false},
        StartCase{"all_drop_and_exec", {commit(u"a"_s, u"A"_s, RebaseAction::drop), exec(u"make test"_s)}, true},
        StartCase{"blank_exec", {commit(u"a"_s, u"A"_s), exec(u" \t "_s)}, false},
        StartCase{"new_exec", {commit(u"a"_s, u"A"_s), exec(QString())}, false},
        StartCase{"exec_without_command", {commit(u"a"_s, u"A"_s), exec(std::nullopt)}, false},
        StartCase{"exec_with_line_feed", {commit(u"a"_s, u"A"_s), exec(u"make\nrm x"_s)}, false},
        StartCase{"exec_with_carriage_return", {commit(u"a"_s, u"A"_s), exec(u"make\r"_s)}, false},
        StartCase{"exec_kept_as_typed", {commit(u"a"_s, u"A"_s), exec(u"  make test  "_s)}, true},
        // The first step that is not a drop decides: a squash or fixup there has nothing to join.
        StartCase{"first_squash", {commit(u"a"_s, u"A"_s, RebaseAction::squash), commit(u"b"_s, u"B"_s)}, false, true},
        StartCase{"first_fixup", {commit(u"a"_s, u"A"_s, RebaseAction::fixup), commit(u"b"_s, u"B"_s)}, false, true},
        StartCase{"drops_then_squash",
                  {commit(u"a"_s, u"A"_s, RebaseAction::drop), commit(u"b"_s, u"B"_s, RebaseAction::drop),
                   commit(u"c"_s, u"C"_s, RebaseAction::squash), commit(u"d"_s, u"D"_s)},
                  false, true},
        StartCase{"pick_then_squash_and_fixup",
                  {commit(u"a"_s, u"A"_s), commit(u"b"_s, u"B"_s, RebaseAction::squash),
                   commit(u"c"_s, u"C"_s, RebaseAction::fixup)},
                  true},
        StartCase{"reword_then_fixup_after_a_drop",
                  {commit(u"a"_s, u"A"_s, RebaseAction::reword), commit(u"b"_s, u"B"_s, RebaseAction::drop),
                   commit(u"c"_s, u"C"_s, RebaseAction::fixup)},
                  true},
        StartCase{"exec_then_squash", {exec(u"make"_s), commit(u"a"_s, u"A"_s, RebaseAction::squash)}, true},
        StartCase{"only_a_squash_and_a_blank_exec",
                  {commit(u"a"_s, u"A"_s, RebaseAction::squash), exec(QString())}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct AutosquashCase
{
    const char *name;
    QString subject;
    bool enabled;
};

void PrintTo(const AutosquashCase &c, std::ostream *os) { *os << c.name; }

class RebaseEntriesAutosquash : public testing::TestWithParam<AutosquashCase> {};

// The first commit has a plain subject, so the second one alone decides whether autosquash is
// offered.
TEST_P(RebaseEntriesAutosquash, IsOfferedForFixupAndSquashSubjects)
{
    RebaseEntriesModel model;
    model.fillIfEmpty({commit(u"a"_s, u"A"_s), commit(u"b"_s, GetParam().subject)});
    EXPECT_EQ(model.canAutosquash(), GetParam().enabled);
}

// The mark has to open the subject, in lower case and with the space after it. "fixup! A" counts,
// while "Fixup! A", "fixup!A" and "B fixup! A" do not.
INSTANTIATE_TEST_SUITE_P(Cases, RebaseEntriesAutosquash,
                         testing::Values(AutosquashCase{"fixup", u"fixup! A"_s, true},
                                         AutosquashCase{"squash", u"squash! A"_s, true},
                                         AutosquashCase{"capital_f", u"Fixup! A"_s, false},
                                         AutosquashCase{"no_space", u"fixup!A"_s, false},
                                         AutosquashCase{"inside", u"B fixup! A"_s, false},
                                         AutosquashCase{"plain", u"B"_s, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RebaseEntriesModel, AutosquashTakesTheReorderedEntriesBack)
{
    RebaseEntriesModel model;
    model.fillIfEmpty({commit(u"a"_s, u"A"_s), commit(u"b"_s, u"B"_s), commit(u"c"_s, u"fixup! A"_s)});
    // The fixup starts last, as row 2 with the action pick. Afterwards it stands at row 1, right
    // below the commit it names, with the action fixup, and B has moved down to row 2.
    model.autosquash(u"main"_s);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.entries().at(1).subject, u"fixup! A"_s);
    EXPECT_EQ(model.entries().at(1).action, RebaseAction::fixup);
    EXPECT_EQ(model.entries().at(2).subject, u"B"_s);
}

// Every entry counts, drops and exec steps included, and one entry reads "(1 commits)".
TEST(RebaseEntriesModel, HeaderCountsEveryEntry)
{
    RebaseEntriesModel model;
    QList<RebaseTodoEntry> entries = fourCommits();
    // Three commits remain. One of them is then dropped and an exec step is added, so the header
    // has to say 4.
    entries.removeLast();
    model.fillIfEmpty(entries);
    model.setAction(0, RebaseAction::drop);
    model.appendExec();
    EXPECT_EQ(RebaseEntriesModel::headerText(u"main"_s, model.rowCount()), u"Rebase onto \"main\" (4 commits)"_s);

    EXPECT_EQ(RebaseEntriesModel::headerText(u"main"_s, 1), u"Rebase onto \"main\" (1 commits)"_s);
    // A branch row hands over its full ref; the header names it as the row does.
    EXPECT_EQ(RebaseEntriesModel::headerText(u"refs/heads/v2"_s, 1), u"Rebase onto \"v2\" (1 commits)"_s);
    // Only refs/remotes/ is cut from a remote branch. The remote's name stays, which keeps
    // origin/main apart from a local main.
    EXPECT_EQ(RebaseEntriesModel::headerText(u"refs/remotes/origin/main"_s, 1),
              u"Rebase onto \"origin/main\" (1 commits)"_s);
}

TEST(RebaseEntriesModel, ARewordMessageIsKeptAcrossActionsAndIgnoredForAGoneEntry)
{
    RebaseEntriesModel model;
    model.fillIfEmpty(fourCommits());
    // The message is set by id, so it reaches the same entry wherever that entry stands, and an
    // entry that is gone can be recognised.
    const QUuid id = model.entries().at(2).id;
    model.setAction(2, RebaseAction::reword);
    // The spaces around the text are there to show that the message is stored untrimmed.
    model.setRewordMessage(id, u"  new message  "_s);
    // Leaving reword must not clear the message, or the user would lose the text by trying another
    // action.
    model.setAction(2, RebaseAction::pick);
    model.setAction(2, RebaseAction::reword);
    EXPECT_EQ(model.entries().at(2).rewordMessage, u"  new message  "_s);
    EXPECT_EQ(model.entries().at(2).action, RebaseAction::reword);

    // No entry has this id, so the text must not land on any row.
    model.setRewordMessage(QUuid::createUuid(), u"x"_s);
    for (const RebaseTodoEntry &entry : model.entries())
        EXPECT_NE(entry.rewordMessage, u"x"_s);
}

TEST(RebaseEntriesModel, RowsNameTheirCommit)
{
    RebaseEntriesModel model;
    model.fillIfEmpty({commit(u"1a2b3c4d5e"_s, u"Fix parser"_s)});
    model.appendExec();
    const QModelIndex row = model.index(0);
    // The hash is cut to its first seven characters: 1a2b3c4d5e becomes 1a2b3c4.
    EXPECT_EQ(row.data(RebaseEntriesModel::RowIdentifierRole).toString(), u"rebase-sheet.row.1a2b3c4"_s);
    EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), u"Commit 1a2b3c4: Fix parser, action: Pick"_s);
    // An exec step has no hash to build an identifier from, so the role gives an invalid value
    // rather than an identifier without its hash.
    EXPECT_FALSE(model.index(1).data(RebaseEntriesModel::RowIdentifierRole).isValid());
}

// git's exec line names no commit, so Exec on a commit adds a step after it and keeps the commit.
TEST(RebaseEntriesModel, ExecOnACommitAddsAStepAfterItAndKeepsTheCommit)
{
    // The first, a middle and the last row. For row 3 the new step becomes row 4, at the very end
    // of the list.
    for (const int row : {0, 2, 3}) {
        SCOPED_TRACE(row);
        RebaseEntriesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.fillIfEmpty(fourCommits());
        // Reword differs from the default pick, so the comparison with the kept entry would show
        // an action that had been reset.
        model.setAction(row, RebaseAction::reword);
        // Copied before the change, because the list gains a row below.
        const RebaseTodoEntry kept = model.entries().at(row);

        model.setAction(row, RebaseAction::exec);

        ASSERT_EQ(model.rowCount(), 5);
        EXPECT_EQ(subjects(model), u"ABCD"_s);
        EXPECT_EQ(model.entries().at(row), kept);
        const RebaseTodoEntry &added = model.entries().at(row + 1);
        EXPECT_EQ(added.action, RebaseAction::exec);
        EXPECT_EQ(added.execCommand, QString());
        EXPECT_NE(added.id, kept.id);
        // An exec step chosen as exec again stays one step.
        model.setAction(row + 1, RebaseAction::exec);
        EXPECT_EQ(model.rowCount(), 5);
    }
}

struct EditedMessageCase
{
    const char *name;
    QString subject;
    QString message;
    // nullopt means no message was saved. An empty string means the user saved an empty one, and
    // that is a choice to keep.
    std::optional<QString> saved;
    QString shown;
};

void PrintTo(const EditedMessageCase &c, std::ostream *os) { *os << c.name; }

class RebaseEntriesMessageToEdit : public testing::TestWithParam<EditedMessageCase> {};

TEST_P(RebaseEntriesMessageToEdit, IsTheSavedMessageElseTheWholeMessage)
{
    RebaseTodoEntry entry = commit(u"a"_s, GetParam().subject, RebaseAction::reword);
    entry.message = GetParam().message;
    entry.rewordMessage = GetParam().saved;
    EXPECT_EQ(RebaseEntriesModel::messageToEdit(entry), GetParam().shown);
}

// Whether a saved message exists decides, not whether it has text, so an empty saved message wins
// over "Fix\n". Without one, the listed message is shown whole with its last line end, and the
// subject is used only when the listed message is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RebaseEntriesMessageToEdit,
    testing::Values(
        EditedMessageCase{"whole_message_with_its_last_line_end", u"Fix"_s, u"Fix\n\nBody.\n\nMore.\n"_s,
                          std::nullopt, u"Fix\n\nBody.\n\nMore.\n"_s},
        EditedMessageCase{"saved_message_wins", u"Fix"_s, u"Fix\n\nBody.\n"_s, u"Other\n"_s, u"Other\n"_s},
        EditedMessageCase{"saved_empty_message_wins", u"Fix"_s, u"Fix\n"_s, QString(), QString()},
        EditedMessageCase{"no_message_listed_gives_the_subject", u"Fix"_s, QString(), std::nullopt, u"Fix"_s}),
    [](const auto &info) { return std::string(info.param.name); });
