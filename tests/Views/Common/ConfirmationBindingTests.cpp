/*
 * Plays short scripts of host and user actions against a ConfirmationBinding and compares what it
 * did with the expected row. The fixture plays the host: it owns an optional target, and the
 * binding reads it through callbacks whenever sync is called. Answers come back through the run,
 * alternative and clear callbacks, which record what they found. After the last step the test
 * checks those records, the target and the dialog that is still open, if there is one.
 */
#include "Views/Common/ConfirmationBinding.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the host or the user does next.
struct Step
{
    enum Kind { setTarget, clearTarget, cancel, escape, confirm, alternative } kind;
    // Only setTarget reads this; the default lets the other steps be written with their kind
    // alone.
    QString value = {};
};

struct LifeCycleCase
{
    const char *name;
    // Decides what a second target does to an open dialog: true closes it and opens another, false
    // changes the words of the same one.
    bool reopensOnNewTarget;
    QList<Step> steps;
    // The target each run and each alternative found set.
    QStringList runsOn;
    QStringList alternativesOn;
    // Counts calls of the clear callback. A host that resets the target itself does not add to it.
    int clears;
    std::optional<QString> finalTarget;
    // The title of the dialog open at the end; none: no dialog is open.
    std::optional<QString> openTitle;
    // How many different dialogs were shown.
    int dialogs;
};

void PrintTo(const LifeCycleCase &row, std::ostream *os) { *os << row.name; }

Step set(const QString &value) { return {Step::setTarget, value}; }
const Step unset{Step::clearTarget};
const Step cancel{Step::cancel};
const Step escape{Step::escape};
const Step confirm{Step::confirm};
const Step alternative{Step::alternative};

class ConfirmationBindingLifeCycle : public testing::TestWithParam<LifeCycleCase>
{
protected:
    // The setup is done here and not in a constructor because ASSERT needs a function that returns
    // void.
    void SetUp() override
    {
        host.resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The texts are functions that read the target when called, so a reworded dialog can name
        // the new one. They dereference it, so they may only be called while it is set. The run
        // callback writes "(none)" for a missing target, which would expose a clear that came
        // before the run.
        ConfirmationSetup setup{u"test.confirmation"_s,
                              u"Delete"_s,
                              [this] { return u"Delete '%1'?"_s.arg(*target); },
                              [this] { return u"'%1' cannot be restored."_s.arg(*target); },
                              [this] { return target; },
                              [this] {
                                  ++clears;
                                  // The target is reset before sync, so the binding sees it gone.
                                  // This sync arrives while the binding is still inside its own
                                  // clear callback, which it has to withstand without clearing
                                  // twice.
                                  target.reset();
                                  // As a host's model would: the change comes back as a sync.
                                  binding->sync();
                              },
                              [this] { runsOn.append(target.value_or(u"(none)"_s)); },
                              u"Keep a Copy"_s,
                              [this] { alternativesOn.append(target.value_or(u"(none)"_s)); }};
        // Must be set before the setup is moved into the binding.
        setup.reopensOnNewTarget = GetParam().reopensOnNewTarget;
        binding = new ConfirmationBinding(std::move(setup), &host);
    }

    // A failed ASSERT leaves only this function, so the test looks for fatal failures after each
    // step. The click can close the dialog, so neither pointer is used after it.
    void press(const QString &button)
    {
        QMessageBox *dialog = binding->dialog();
        ASSERT_NE(dialog, nullptr);
        auto *found = dialog->findChild<QAbstractButton *>(button);
        ASSERT_NE(found, nullptr) << button.toStdString();
        found->click();
    }

    void perform(const Step &step)
    {
        switch (step.kind) {
        case Step::setTarget:
            // The binding does not watch the target, so a change has no effect until sync is
            // called.
            target = step.value;
            binding->sync();
            break;
        case Step::clearTarget:
            target.reset();
            binding->sync();
            break;
        case Step::cancel:
            press(u"alert.cancel"_s);
            break;
        case Step::escape:
            ASSERT_NE(binding->dialog(), nullptr);
            QTest::keyClick(binding->dialog(), Qt::Key_Escape);
            break;
        case Step::confirm:
            press(u"alert.confirm"_s);
            break;
        case Step::alternative:
            press(u"alert.alternative"_s);
            break;
        }
        // Notes a dialog the first time it is seen after a step. The list holds QPointers, which
        // turn null when a dialog is deleted, so a new dialog at a reused address still counts as
        // another one.
        if (QMessageBox *dialog = binding->dialog(); dialog && !shown.contains(dialog))
            shown.append(dialog);
    }

    QWidget host;
    ConfirmationBinding *binding = nullptr;
    std::optional<QString> target;
    QStringList runsOn;
    QStringList alternativesOn;
    int clears = 0;
    QList<QPointer<QMessageBox>> shown;
};

} // namespace

TEST_P(ConfirmationBindingLifeCycle, OpensWhileATargetIsSetAndAnswersOnce)
{
    const LifeCycleCase &row = GetParam();
    for (const Step &step : row.steps) {
        perform(step);
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(runsOn, row.runsOn);
    EXPECT_EQ(alternativesOn, row.alternativesOn);
    EXPECT_EQ(clears, row.clears);
    EXPECT_EQ(target, row.finalTarget);
    EXPECT_EQ(shown.size(), row.dialogs);
    QMessageBox *open = binding->dialog();
    // Stops here on a mismatch, since the block below dereferences the expected title.
    ASSERT_EQ(open != nullptr, row.openTitle.has_value());
    if (open) {
        EXPECT_TRUE(open->isVisible());
        EXPECT_EQ(open->objectName(), u"test.confirmation"_s);
        EXPECT_EQ(open->text(), *row.openTitle);
        EXPECT_EQ(open->windowTitle(), *row.openTitle);
        EXPECT_EQ(open->informativeText(), u"'%1' cannot be restored."_s.arg(*target));
        EXPECT_EQ(open->findChild<QAbstractButton *>(u"alert.confirm"_s)->text(), u"Delete"_s);
    }
    // Every dialog but the open one has closed.
    for (const QPointer<QMessageBox> &dialog : shown) {
        // A null pointer means that the dialog has already been deleted, which counts as closed.
        if (dialog && dialog != open) {
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

// In the replacement row, "a" opens one dialog, "b" opens a second, and confirming runs on "b"
// with one clear: two dialogs. The reword row takes the same steps with one dialog. When the host
// clears the target the count of clears stays 0. In the last row the cancel ends the first dialog,
// so the same target "a" opens a second one even though reopensOnNewTarget is false.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConfirmationBindingLifeCycle,
    testing::Values(
        LifeCycleCase{"setOpens", true, {set(u"a"_s)}, {}, {}, 0, u"a"_s, u"Delete 'a'?"_s, 1},
        LifeCycleCase{"newTargetReplacesTheDialog", true, {set(u"a"_s), set(u"b"_s)}, {}, {}, 0, u"b"_s,
                      u"Delete 'b'?"_s, 2},
        LifeCycleCase{"newTargetRewordsTheOpenDialog", false, {set(u"a"_s), set(u"b"_s)}, {}, {}, 0, u"b"_s,
                      u"Delete 'b'?"_s, 1},
        LifeCycleCase{"sameTargetKeepsTheDialog", true, {set(u"a"_s), set(u"a"_s)}, {}, {}, 0, u"a"_s,
                      u"Delete 'a'?"_s, 1},
        LifeCycleCase{"cancelClearsAndRunsNothing", true, {set(u"a"_s), cancel}, {}, {}, 1, std::nullopt,
                      std::nullopt, 1},
        LifeCycleCase{"escapeClearsAndRunsNothing", false, {set(u"a"_s), escape}, {}, {}, 1, std::nullopt,
                      std::nullopt, 1},
        LifeCycleCase{"confirmRunsOnceOnItsTargetThenClears", true, {set(u"a"_s), confirm}, {u"a"_s}, {}, 1,
                      std::nullopt, std::nullopt, 1},
        LifeCycleCase{"confirmAfterAReplacementRunsOnTheNewTarget", true, {set(u"a"_s), set(u"b"_s), confirm},
                      {u"b"_s}, {}, 1, std::nullopt, std::nullopt, 2},
        LifeCycleCase{"confirmAfterARewordRunsOnTheNewTarget", false, {set(u"a"_s), set(u"b"_s), confirm},
                      {u"b"_s}, {}, 1, std::nullopt, std::nullopt, 1},
        LifeCycleCase{"alternativeRunsOnlyItself", true, {set(u"a"_s), alternative}, {}, {u"a"_s}, 1,
                      std::nullopt, std::nullopt, 1},
        LifeCycleCase{"theHostClearingClosesWithoutAnAnswer", true, {set(u"a"_s), unset}, {}, {}, 0, std::nullopt,
                      std::nullopt, 1},
        LifeCycleCase{"askingAgainAfterAnAnswerOpensANewDialog", false, {set(u"a"_s), cancel, set(u"a"_s)}, {}, {},
                      1, u"a"_s, u"Delete 'a'?"_s, 2}),
    [](const testing::TestParamInfo<LifeCycleCase> &info) { return std::string(info.param.name); });
