/*
 * Checks what a stage list row offers and shows for a given file state: its context menu, its
 * stage button, its status icon, and its name lines and tooltip. Every test builds a
 * StageFileRowView, fills in its public fields and compares what its query methods return, so no
 * click or rendering is involved. Most checks are table driven: a case struct holds inputs and
 * expected results, an empty fixture carries it, and the TEST_P body copies the inputs into a
 * fresh view. Two plain tests cover the rebase wording and names with control characters.
 */
#include "Views/Changes/StageFileRowView.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Puts the letter both in the tracked status and in displayStatus, so the two agree whichever one
// the row reads.
FileChange trackedFile(const QString &path, TrackedStatus letter)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    file.displayStatus = letter;
    return file;
}

// Sets only the conflict status and leaves displayStatus at its default, so the conflict has to be
// recognised from status.
FileChange unmergedFile(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::unmerged(ConflictType::bothModified);
    return file;
}

// The menu as "title" / "-" for a divider, with "(off)" for a disabled entry and "!" for a
// destructive one.
QStringList menuTexts(const StageFileRowView &row)
{
    QStringList out;
    for (const StageFileRowView::MenuEntry &entry : row.menuEntries()) {
        // Dividers are handled first so that their title and flags never reach the text.
        if (entry.isDivider()) {
            out.append(u"-"_s);
            continue;
        }
        // The order of the suffixes is fixed: a destructive entry that is also disabled reads
        // "Discard Changes! (off)", and the expected lists must spell it that way.
        out.append(entry.title + (entry.destructive ? u"!"_s : QString()) + (entry.enabled ? QString() : u" (off)"_s));
    }
    return out;
}

// One row state with its expected menu. Only the entries ahead of the shared tail are listed in
// head; firstAction is kept apart because the flattened texts don't reveal which action an entry
// triggers.
struct MenuCase
{
    std::string name;
    bool staged;
    int selectedCount;
    bool inSelection;
    bool unmerged;
    QStringList head;
    StageRowAction firstAction;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. Without it, a failure would dump the struct's raw bytes instead of the case name.
void PrintTo(const MenuCase &row, std::ostream *os) { *os << row.name; }

class StageRowMenu : public testing::TestWithParam<MenuCase>
{
};

// The entries expected at the end of the menu in every case. It starts with the divider, so a head
// must not end with one.
const QStringList tail = {u"-"_s,         u"Blame This File"_s,        u"History of This File"_s, u"Copy Path"_s,
                          u"Show in File Manager"_s, u"Open in Default Editor"_s, u"-"_s, u"Delete This File!"_s};

} // namespace

TEST_P(StageRowMenu, OffersTheRowsActionsInOrder)
{
    const MenuCase &row = GetParam();
    StageFileRowView view;
    view.file = row.unmerged ? unmergedFile(u"src/a.c"_s) : trackedFile(u"src/a.c"_s, TrackedStatus::modified);
    view.isStaged = row.staged;
    view.selectedCount = row.selectedCount;
    view.isInSelection = row.inSelection;
    // Comparing whole lists makes an extra, missing, renamed or reordered entry fail, as well as a
    // changed enabled or destructive flag.
    EXPECT_EQ(menuTexts(view), row.head + tail);
    EXPECT_EQ(view.menuEntries().first().action, row.firstAction);
}

// The count matters only when the row belongs to a selection of more than one: 3 inside gives
// "Stage Selected (3)", while 3 outside or 1 inside gives plain "Stage". Staged rows keep Discard
// and Stash but disabled. The closing lambda turns name into the test's suffix, so names must be
// unique within the suite and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, StageRowMenu,
    testing::Values(
        MenuCase{"unstaged_alone", false, 0, false, false,
                 {u"Stage"_s, u"Ignore This File"_s, u"Discard Changes!"_s, u"Stash This File"_s}, StageRowAction::stage},
        MenuCase{"unstaged_in_three", false, 3, true, false,
                 {u"Stage Selected (3)"_s, u"Ignore This File"_s, u"Discard Changes!"_s, u"Stash This File"_s},
                 StageRowAction::stageSelected},
        MenuCase{"unstaged_outside_three", false, 3, false, false,
                 {u"Stage"_s, u"Ignore This File"_s, u"Discard Changes!"_s, u"Stash This File"_s}, StageRowAction::stage},
        MenuCase{"unstaged_selection_of_one", false, 1, true, false,
                 {u"Stage"_s, u"Ignore This File"_s, u"Discard Changes!"_s, u"Stash This File"_s}, StageRowAction::stage},
        MenuCase{"staged_in_three", true, 3, true, false,
                 {u"Unstage Selected (3)"_s, u"Ignore This File"_s, u"Discard Changes! (off)"_s, u"Stash This File (off)"_s},
                 StageRowAction::unstageSelected},
        MenuCase{"staged_alone", true, 0, false, false,
                 {u"Unstage"_s, u"Ignore This File"_s, u"Discard Changes! (off)"_s, u"Stash This File (off)"_s},
                 StageRowAction::unstage},
        MenuCase{"unmerged", false, 0, false, true,
                 {u"Stage"_s, u"Ignore This File"_s, u"Discard Changes!"_s, u"Stash This File"_s, u"-"_s,
                  u"Open Merge Editor"_s, u"Accept Ours (Current Branch)"_s, u"Accept Theirs (Incoming)"_s},
                 StageRowAction::stage}),
    [](const testing::TestParamInfo<MenuCase> &info) { return info.param.name; });

// In a rebase "ours" is the branch being rebased onto and "theirs" the user's own commit being
// replayed: the menu says so instead of calling ours the current branch.
TEST(StageRowMenuInARebase, NamesTheSidesInTheRebasesTerms)
{
    StageFileRowView view;
    view.file = unmergedFile(u"src/a.c"_s);
    view.isRebasing = true;
    const QStringList texts = menuTexts(view);
    EXPECT_TRUE(texts.contains(u"Accept Ours (Branch Rebased Onto)"_s)) << texts.join(u", "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"Accept Theirs (Commit Being Replayed)"_s));
    EXPECT_FALSE(texts.contains(u"Accept Ours (Current Branch)"_s));
    // Kept in a local so that both iterators given to find_if, and the end compared below, belong
    // to the same list.
    const QList<StageFileRowView::MenuEntry> entries = view.menuEntries();
    const auto ours = std::find_if(entries.cbegin(), entries.cend(), [](const StageFileRowView::MenuEntry &e) {
        return e.action == StageRowAction::resolveOurs;
    });
    // A fatal assertion, because the next line dereferences the iterator. Looking the entry up by
    // action proves that the rebase title sits on the entry that really resolves to ours.
    ASSERT_NE(ours, entries.cend());
    EXPECT_EQ(ours->title, u"Accept Ours (Branch Rebased Onto)"_s);
}

namespace {

// The expected button is given as one value of label, tint and action, so the three are checked
// together.
struct ButtonCase
{
    std::string name;
    bool staged;
    int selectedCount;
    bool inSelection;
    StageFileRowView::StageButton button;
};

void PrintTo(const ButtonCase &row, std::ostream *os) { *os << row.name; }

class StageRowButton : public testing::TestWithParam<ButtonCase>
{
};

} // namespace

TEST_P(StageRowButton, ActsOnTheRowOrOnTheSelectionItBelongsTo)
{
    StageFileRowView view;
    view.file = trackedFile(u"a.c"_s, TrackedStatus::modified);
    view.isStaged = GetParam().staged;
    view.selectedCount = GetParam().selectedCount;
    view.isInSelection = GetParam().inSelection;
    EXPECT_EQ(view.stageButton(), GetParam().button);
}

// Follows the same selection rule as the menu but with a shorter label: 3 selected with the row
// among them gives "Stage 3", and a row outside them gives "Stage". The tint follows the
// direction, add for staging and mod for unstaging, whatever the count.
INSTANTIATE_TEST_SUITE_P(
    Rows, StageRowButton,
    testing::Values(
        ButtonCase{"unstaged_one", false, 1, true, {u"Stage"_s, StageFileRowView::Tint::add, StageRowAction::stage}},
        ButtonCase{"unstaged_in_three", false, 3, true, {u"Stage 3"_s, StageFileRowView::Tint::add, StageRowAction::stageSelected}},
        ButtonCase{"unstaged_outside_three", false, 3, false, {u"Stage"_s, StageFileRowView::Tint::add, StageRowAction::stage}},
        ButtonCase{"staged_one", true, 1, true, {u"Unstage"_s, StageFileRowView::Tint::mod, StageRowAction::unstage}},
        ButtonCase{"staged_in_three", true, 3, true, {u"Unstage 3"_s, StageFileRowView::Tint::mod, StageRowAction::unstageSelected}},
        ButtonCase{"staged_outside_three", true, 3, false, {u"Unstage"_s, StageFileRowView::Tint::mod, StageRowAction::unstage}}),
    [](const testing::TestParamInfo<ButtonCase> &info) { return info.param.name; });

namespace {

// Carries a whole FileChange rather than a letter, since unmerged, untracked and ignored files
// have no tracked letter to pass.
struct IconCase
{
    std::string name;
    FileChange file;
    StageFileRowView::StatusIcon icon;
};

void PrintTo(const IconCase &row, std::ostream *os) { *os << row.name; }

class StageRowIcon : public testing::TestWithParam<IconCase>
{
};

// For the kinds without a tracked letter; displayStatus keeps its default, so the icon must come
// from status.
FileChange withStatus(FileStatusKind status)
{
    FileChange file;
    file.id = file.path = u"f"_s;
    file.status = status;
    return file;
}

} // namespace

TEST_P(StageRowIcon, FollowsTheShownStatus)
{
    StageFileRowView view;
    view.file = GetParam().file;
    EXPECT_EQ(view.statusIcon(), GetParam().icon);
}

// Tints are shared between states, for example del by deleted, unmerged and untracked, so the
// glyph is what tells these rows apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, StageRowIcon,
    testing::Values(
        IconCase{"modified", trackedFile(u"f"_s, TrackedStatus::modified), {u"pencil.circle.fill"_s, StageFileRowView::Tint::mod}},
        IconCase{"type_changed", trackedFile(u"f"_s, TrackedStatus::typeChanged), {u"arrow.triangle.2.circlepath"_s, StageFileRowView::Tint::mod}},
        IconCase{"added", trackedFile(u"f"_s, TrackedStatus::added), {u"plus.circle.fill"_s, StageFileRowView::Tint::add}},
        IconCase{"deleted", trackedFile(u"f"_s, TrackedStatus::deleted), {u"minus.circle.fill"_s, StageFileRowView::Tint::del}},
        IconCase{"renamed", trackedFile(u"f"_s, TrackedStatus::renamed), {u"arrow.right.circle.fill"_s, StageFileRowView::Tint::info}},
        IconCase{"copied", trackedFile(u"f"_s, TrackedStatus::copied), {u"doc.on.doc.fill"_s, StageFileRowView::Tint::info}},
        IconCase{"unmodified", trackedFile(u"f"_s, TrackedStatus::unmodified), {u"circle"_s, StageFileRowView::Tint::fg3}},
        IconCase{"unmerged", withStatus(FileStatusKind::unmerged(ConflictType::bothAdded)), {u"exclamationmark.triangle.fill"_s, StageFileRowView::Tint::del}},
        IconCase{"untracked", withStatus(FileStatusKind::untracked()), {u"questionmark.circle.fill"_s, StageFileRowView::Tint::del}},
        IconCase{"ignored", withStatus(FileStatusKind::ignored()), {u"eye.slash"_s, StageFileRowView::Tint::fg3}}),
    [](const testing::TestParamInfo<IconCase> &info) { return info.param.name; });

namespace {

// An empty originalPath means no earlier path is known, an empty displayName means the row falls
// back to the file's own name, and an empty secondLine means no line for the earlier name is
// expected.
struct NameCase
{
    std::string name;
    TrackedStatus shown;
    std::optional<QString> originalPath;
    std::optional<QString> displayName;
    QString shownName;
    std::optional<QString> secondLine;
    QString toolTip;
};

void PrintTo(const NameCase &row, std::ostream *os) { *os << row.name; }

class StageRowName : public testing::TestWithParam<NameCase>
{
};

} // namespace

TEST_P(StageRowName, ShowsTheEarlierNameOfARenameOnly)
{
    StageFileRowView view;
    // The path is the same in every case, so the fallback name is always "name.c".
    view.file = trackedFile(u"src/new/name.c"_s, GetParam().shown);
    view.file.originalPath = GetParam().originalPath;
    view.displayName = GetParam().displayName;
    EXPECT_EQ(view.shownName(), GetParam().shownName);
    EXPECT_EQ(view.originalNameLine(), GetParam().secondLine);
    EXPECT_EQ(view.toolTip(), GetParam().toolTip);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StageRowName,
    testing::Values(
        NameCase{"plain", TrackedStatus::modified, std::nullopt, std::nullopt, u"name.c"_s, std::nullopt, u"src/new/name.c"_s},
        NameCase{"rename", TrackedStatus::renamed, u"lib/old.c"_s, std::nullopt, u"name.c"_s, u"old.c \u2192"_s,
                 u"lib/old.c \u2192 src/new/name.c"_s},
        NameCase{"copy_with_display_name", TrackedStatus::copied, u"lib/old.c"_s, u"new/name.c"_s, u"new/name.c"_s,
                 u"old.c \u2192"_s, u"lib/old.c \u2192 src/new/name.c"_s},
        NameCase{"rename_without_earlier_path", TrackedStatus::renamed, std::nullopt, std::nullopt, u"name.c"_s,
                 std::nullopt, u"src/new/name.c"_s},
        NameCase{"earlier_path_but_modified", TrackedStatus::modified, u"lib/old.c"_s, u"x"_s, u"x"_s, std::nullopt,
                 u"src/new/name.c"_s}),
    [](const testing::TestParamInfo<NameCase> &info) { return info.param.name; });

// A name with a line break is shown on one line as git quotes it; the row keeps the real path.
TEST(StageRowNameWithControlCharacters, ShowsEveryNameOnOneLine)
{
    StageFileRowView view;
    // The tab sits in the directory and the line break in the file name, so the short name
    // exercises one and the tooltip both.
    view.file = trackedFile(u"dir\tx/new\nline.txt"_s, TrackedStatus::renamed);
    view.file.originalPath = u"old\rname.txt"_s;
    // The doubled backslash in the literal stands for two visible characters, a backslash and an
    // n.
    EXPECT_EQ(view.shownName(), u"new\\nline.txt"_s);
    EXPECT_EQ(view.originalNameLine(), u"old\\rname.txt \u2192"_s);
    EXPECT_EQ(view.toolTip(), u"old\\rname.txt \u2192 dir\\tx/new\\nline.txt"_s);
    // A supplied displayName is escaped too, while the dash in it passes through unchanged.
    view.displayName = u"new\nline.txt \u2014 dir\tx"_s;
    EXPECT_EQ(view.shownName(), u"new\\nline.txt \u2014 dir\\tx"_s);
    // Escaping is for display only and must not leak into the path that identifies the file.
    EXPECT_EQ(view.file.path, u"dir\tx/new\nline.txt"_s);
}
