/*
 * Tests the sheet that asks for a new branch's name, from its text rules up to the finished
 * dialog. Tables cover the two static steps: sanitize cleans the text while it is typed, and
 * cleanedForCreate repairs what is left when the user submits, or gives nothing. The fixture then
 * shows a real sheet, types and clicks in it, and records each createRequested and rejected
 * signal, so tests can count how often it created or cancelled.
 */
#include "Views/Sidebar/CreateBranchSheet.h"

#include "Models/LocalChangesOption.h"
#include "Views/Common/DisclosureGroup.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QToolButton>
#include "Views/DesignSystem/TovikTextField.h"

#include "Views/DesignSystem/WindowTheme.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SanitizeCase
{
    std::string name;
    QString replacement;
    QString text;
    QString expected;
};

// Found by googletest through the type's namespace, so that a failing row is printed by its name.
void PrintTo(const SanitizeCase &row, std::ostream *os) { *os << row.name; }

class Sanitize : public testing::TestWithParam<SanitizeCase>
{
};

} // namespace

TEST_P(Sanitize, CleansTheTypedName)
{
    const SanitizeCase &row = GetParam();
    const QString once = CreateBranchSheet::sanitize(row.text, row.replacement);
    EXPECT_EQ(once, row.expected);
    // The field holds text that is already cleaned when the next key arrives, so cleaning it again
    // must not alter it.
    EXPECT_EQ(CreateBranchSheet::sanitize(once, row.replacement), once) << "a second pass changes nothing";
}

// Spaces are replaced before leading dots and dashes are cut. Three spaces become "---" with a
// dash and then nothing, but stay "___" with an underscore. Refused and invisible characters are
// removed, not replaced. Doubles and endings such as "a..b/" stay, because the user may still be
// typing; the hint reports them instead.
INSTANTIATE_TEST_SUITE_P(
    Texts, Sanitize,
    testing::Values(SanitizeCase{"dash", u"-"_s, u"my feature"_s, u"my-feature"_s},
                    SanitizeCase{"underscore", u"_"_s, u"my feature"_s, u"my_feature"_s},
                    SanitizeCase{"dot", u"."_s, u"my feature"_s, u"my.feature"_s},
                    SanitizeCase{"refused_characters", u"-"_s, u"a~b^c:d?e*f[g]h\\i"_s, u"abcdefghi"_s},
                    SanitizeCase{"tab_format_and_delete", u"-"_s, u"a\tb\u200Bc\u007Fd"_s, u"abcd"_s},
                    SanitizeCase{"leading_dots_and_dashes", u"-"_s, u"..-x"_s, u"x"_s},
                    SanitizeCase{"only_dots_and_dashes", u"-"_s, u"-.-"_s, u""_s},
                    SanitizeCase{"only_spaces_with_dash", u"-"_s, u"   "_s, u""_s},
                    SanitizeCase{"only_spaces_with_underscore", u"_"_s, u"   "_s, u"___"_s},
                    SanitizeCase{"end_and_doubles_left_alone", u"-"_s, u"a..b/"_s, u"a..b/"_s},
                    SanitizeCase{"astral_letters_kept", u"-"_s, u"fix-😀"_s, u"fix-😀"_s}),
    [](const testing::TestParamInfo<SanitizeCase> &info) { return info.param.name; });

namespace {

struct SubmitCase
{
    std::string name;
    QString branchName;
    // Empty when the name cannot be repaired, so that submitting it creates nothing.
    std::optional<QString> created;
    // Empty when the name is valid as it stands.
    std::optional<QString> hint;
};

void PrintTo(const SubmitCase &row, std::ostream *os) { *os << row.name; }

class BranchSubmit : public testing::TestWithParam<SubmitCase>
{
};

} // namespace

// Both functions get the raw name, so a row can have a hint and still be created under its cleaned
// form: "feature/" is reported and becomes "feature".
TEST_P(BranchSubmit, HintsTheFirstRuleAndCreatesTheCleanedName)
{
    const SubmitCase &row = GetParam();
    EXPECT_EQ(CreateBranchSheet::hintFor(BranchNameValidator::validate(row.branchName)), row.hint);
    EXPECT_EQ(CreateBranchSheet::cleanedForCreate(row.branchName), row.created);
}

// Some rows break two rules to fix which hint wins: "a/.x.lock" has a component starting with a
// dot, but the '.lock' ending is reported. Slips at the edges and doubled characters are repaired,
// while "@", "HEAD", "@{" and bad components are refused. The two long rows mark the limit: 255
// characters pass, 256 do not.
INSTANTIATE_TEST_SUITE_P(
    Names, BranchSubmit,
    testing::Values(
        SubmitCase{"trailing_slash", u"feature/"_s, u"feature"_s, u"Cannot end with '/'"_s},
        SubmitCase{"double_dot", u"a..b"_s, u"a.b"_s, u"Cannot contain '..'"_s},
        SubmitCase{"double_slash", u"a//b"_s, u"a/b"_s, u"Cannot contain '//'"_s},
        SubmitCase{"lock_ending", u"x.lock"_s, u"x"_s, u"Cannot end with '.lock'"_s},
        SubmitCase{"trailing_dot", u"x."_s, u"x"_s, u"Cannot end with '.'"_s},
        SubmitCase{"slash_then_lock", u"x/.lock"_s, std::nullopt, u"Cannot end with '.lock'"_s},
        SubmitCase{"lone_at", u"@"_s, std::nullopt, u"'@' alone is not valid"_s},
        SubmitCase{"at_brace", u"a@{b"_s, std::nullopt, u"Cannot contain '@{'"_s},
        SubmitCase{"component_with_dot", u"a/.x"_s, std::nullopt, u"Path components cannot start with '.'"_s},
        SubmitCase{"lock_before_component_dot", u"a/.x.lock"_s, std::nullopt, u"Cannot end with '.lock'"_s},
        SubmitCase{"too_long", QString(256, u'a'), std::nullopt, u"Must be 255 characters or fewer"_s},
        // git refuses all three as branch names.
        SubmitCase{"leading_slash", u"/a"_s, u"a"_s, u"Cannot start with '/'"_s},
        SubmitCase{"lock_component", u"a.lock/b"_s, std::nullopt, u"Path components cannot end with '.lock'"_s},
        SubmitCase{"head", u"HEAD"_s, std::nullopt, u"'HEAD' is not a valid name"_s},
        SubmitCase{"longest", QString(255, u'a'), QString(255, u'a'), std::nullopt},
        SubmitCase{"valid", u"feature/login"_s, u"feature/login"_s, std::nullopt}),
    [](const testing::TestParamInfo<SubmitCase> &info) { return info.param.name; });

namespace {

// What one createRequested signal carried.
struct Created
{
    QString name;
    bool checkout = false;
    LocalChangesOption localChanges = LocalChangesOption::dontChange;
};

class CreateBranchSheetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sheet = std::make_unique<CreateBranchSheet>(u"main"_s, &theme.engine());
        WindowTheme::attach(sheet.get(), &theme.engine());
        QObject::connect(sheet.get(), &CreateBranchSheet::createRequested,
                         [this](const QString &name, bool checkout, LocalChangesOption option) {
                             created.append({name, checkout, option});
                         });
        // QDialog emits this when it is dismissed, not when it is accepted, so creating a branch
        // must leave the count at zero.
        QObject::connect(sheet.get(), &QDialog::rejected, [this] { ++cancelled; });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // Key handling and focus need an active window, and the first typing test expects the name
        // field to have the focus.
        sheet->activateWindow();
    }

    TestThemeEngine theme;
    // Declared after the theme so that it is destroyed before the engine it points to.
    std::unique_ptr<CreateBranchSheet> sheet;
    QList<Created> created;
    int cancelled = 0;
};

} // namespace

TEST_F(CreateBranchSheetTest, TypingShowsTheCleanedNameTheHintAndTheCounter)
{
    EXPECT_TRUE(sheet->nameField()->hasFocus());
    EXPECT_FALSE(sheet->counterLabel()->isVisible());
    // Sent key by key, so the space is turned into a dash while the rest is still to come.
    QTest::keyClicks(sheet->nameField(), u"my feature/"_s);
    EXPECT_EQ(sheet->nameField()->text(), u"my-feature/"_s);
    EXPECT_EQ(sheet->hintLabel()->text(), u"Cannot end with '/'"_s);
    EXPECT_TRUE(sheet->hintLabel()->isVisible());
    // Counts the cleaned text: "my-feature/" has 11 characters.
    EXPECT_EQ(sheet->counterLabel()->text(), u"11/255"_s);
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_EQ(sheet->createButton()->text(), u"Create and Checkout"_s);

    const ThemeTokens &tokens = ThemePainting::tokensFor(&theme.engine(), sheet.get());
    sheet->nameField()->setText(QString(255, u'a'));
    // Read now, because the next setText may change the label's palette.
    const QColor atLimit = sheet->counterLabel()->palette().color(QPalette::WindowText);
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    sheet->nameField()->setText(QString(256, u'a'));
    const QColor beyond = sheet->counterLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(atLimit, tokens.fg3);
    EXPECT_EQ(beyond, tokens.del);
    EXPECT_EQ(sheet->hintLabel()->text(), u"Must be 255 characters or fewer"_s);
}

// The disabled button only says that the text is not valid as typed. Return in the field still
// submits, and the trailing slash is cut on the way.
TEST_F(CreateBranchSheetTest, ReturnWhileCreateIsDisabledCreatesTheCleanedNameOnce)
{
    QTest::keyClicks(sheet->nameField(), u"feature/"_s);
    ASSERT_FALSE(sheet->createButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().name, u"feature"_s);
    EXPECT_TRUE(created.first().checkout);
    EXPECT_EQ(created.first().localChanges, LocalChangesOption::dontChange);
}

TEST_F(CreateBranchSheetTest, ReturnWithAValidNameCallsOnceAndRejectedNamesCallNever)
{
    QTest::keyClicks(sheet->nameField(), u"@"_s);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // There is no cleaned form of "@", so Return does nothing and the sheet stays open for the
    // next name.
    EXPECT_TRUE(created.isEmpty());

    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), u"topic"_s);
    // This is what makes the next step worth testing: Return reaches both the field and the
    // dialog's default button.
    ASSERT_TRUE(sheet->createButton()->isDefault());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(created.size(), 1) << "the field and the default button are one press";
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    // The sheet is done after its first request, so a late click must not ask for a second branch.
    EXPECT_EQ(created.size(), 1);
}

TEST_F(CreateBranchSheetTest, TheChoicesAreHandedOnAndTheSheetCloses)
{
    // The toggle sits in the advanced group, which starts out collapsed.
    EXPECT_FALSE(sheet->checkoutToggle()->isVisible());
    QTest::mouseClick(sheet->advancedGroup()->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->checkoutToggle()->isVisible());
    sheet->checkoutToggle()->setChecked(false);
    // The label follows the toggle, so the button does not promise a checkout that will not
    // happen.
    EXPECT_EQ(sheet->createButton()->text(), u"Create"_s);
    EXPECT_EQ(sheet->createButton()->accessibleName(), u"Create branch"_s);
    sheet->localChangesButton(LocalChangesOption::stashAndReapply)->click();
    QTest::keyClicks(sheet->nameField(), u"x"_s);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    ASSERT_EQ(created.size(), 1);
    EXPECT_FALSE(created.first().checkout);
    EXPECT_EQ(created.first().localChanges, LocalChangesOption::stashAndReapply);
    EXPECT_FALSE(sheet->isVisible());
    // Closing after a creation must not count as a cancel as well.
    EXPECT_EQ(cancelled, 0);
}

enum class Dismissal { escape, cancelButton };

class CreateBranchSheetDismissal : public CreateBranchSheetTest, public testing::WithParamInterface<Dismissal>
{
};

TEST_P(CreateBranchSheetDismissal, CancelsOnceCreatesNothingAndCloses)
{
    // A valid name, so the sheet could create a branch. That nothing is created is then due to the
    // dismissal.
    QTest::keyClicks(sheet->nameField(), u"topic"_s);
    if (GetParam() == Dismissal::escape)
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(sheet->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, CreateBranchSheetDismissal, testing::Values(Dismissal::escape, Dismissal::cancelButton),
                         [](const testing::TestParamInfo<Dismissal> &info) {
                             return info.param == Dismissal::escape ? "escape" : "cancelButton";
                         });

TEST_F(CreateBranchSheetTest, Screenshots)
{
    // The double dot brings up the hint, so the picture shows it along with the open advanced
    // options.
    QTest::keyClicks(sheet->nameField(), u"feature/login..form"_s);
    sheet->advancedGroup()->setExpanded(true);
    // Applies the pending layout now, so that the height read below includes the expanded group.
    sheet->layout()->activate();
    saveLightAndDarkScreenshots(*sheet, u"create-branch-sheet"_s, QSize(CreateBranchSheet::sheetWidth, sheet->height()));
}

TEST_F(CreateBranchSheetTest, ScreenshotsOfAComponentNamedLikeALock)
{
    // Only the first component ends in '.lock', which shows that the rule is applied to each part
    // and not just to the whole name.
    QTest::keyClicks(sheet->nameField(), u"release.lock/2"_s);
    sheet->layout()->activate();
    EXPECT_EQ(sheet->hintLabel()->text(), u"Path components cannot end with '.lock'"_s);
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    saveLightAndDarkScreenshots(*sheet, u"create-branch-sheet-lock-component"_s,
                                QSize(CreateBranchSheet::sheetWidth, sheet->height()));
}

TEST(LocalChangesOption, RawValuesRoundTrip)
{
    QStringList titles;
    for (LocalChangesOption option : allLocalChangesOptions()) {
        titles.append(rawValue(option));
        EXPECT_EQ(localChangesOptionFromRawValue(rawValue(option)), option);
    }
    // Fixes the order of the options along with their texts.
    EXPECT_EQ(titles, (QStringList{u"Don't change"_s, u"Stash and reapply"_s, u"Discard"_s}));
    // The lookup is case-sensitive: "Discard" is a raw value, "discard" is not and gives nothing.
    EXPECT_EQ(localChangesOptionFromRawValue(u"discard"_s), std::nullopt);
}
