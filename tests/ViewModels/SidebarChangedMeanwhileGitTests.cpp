// The sidebar's merges, rebases and deletes act on what their menu or question showed: when the
// repository was changed in a terminal since, nothing is done and a notice says so; unchanged,
// they act.

#include "ViewModels/SidebarViewModel.h"

#include "ViewModels/ToastManager.h"

#include "support/SidebarGitFixture.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// main, and feat, side, feat2 (unmerged) and done (merged) beside it; a tag v1 on main; a
// bare upstream with main and rfeat, fetched.
class SidebarChangedMeanwhile : public SidebarGitFixture
{
protected:
    SidebarChangedMeanwhile()
    {
        repo.git({u"branch"_s, u"done"_s});
        for (const QString &name : {u"feat"_s, u"side"_s, u"feat2"_s}) {
            repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, name, mainBranch});
            repo.write(name + u".txt"_s, name.toUtf8());
            repo.commitAll(u"on "_s + name);
        }
        repo.git({u"checkout"_s, u"-q"_s, mainBranch});
        repo.write(u"m.txt"_s, "m\n");
        repo.commitAll(u"on main"_s);
        repo.git({u"tag"_s, u"-a"_s, u"-m"_s, u"release"_s, u"v1"_s});
        repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"feat:refs/heads/rfeat"_s});
        repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    }

    // The rows as the sidebar lists them now.
    BranchEntry row(const QString &fullRefName) const
    {
        QList<BranchEntry> rows = model.localBranches() + model.remoteBranches();
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&](const BranchEntry &entry) { return entry.fullRefName == fullRefName; });
        EXPECT_NE(found, rows.cend()) << fullRefName.toStdString();
        return found == rows.cend() ? BranchEntry() : *found;
    }

    // Every branch and tag with what it points at, and HEAD.
    QString refs() const
    {
        return repo.git({u"for-each-ref"_s, u"--format=%(refname) %(objectname)"_s, u"refs/heads"_s, u"refs/tags"_s})
               + QString::fromUtf8(repo.gitResult({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}).out) + repo.head();
    }

    bool contains(const QString &branch, const QString &commit) const
    {
        return repo.gitResult({u"merge-base"_s, u"--is-ancestor"_s, commit, branch}).exitCode == 0;
    }
};

// A merge of feat from its menu ("Merge into 'main'"), a rebase on main from main's menu ("Rebase
// on 'main'" while feat is current) or a fast-forward to feat from its menu, with checkouts made
// in a terminal between the menu and the press.
enum class HeadAction { merge, rebase, fastForward };

struct HeadCase
{
    const char *name;
    HeadAction action;
    // What is checked out when the menu is shown ("--detach": main's commit, detached).
    QString shownOn;
    QList<QStringList> meanwhile;
    // Empty when the action acts.
    QString notice;
};

class SidebarChangedHead : public SidebarChangedMeanwhile, public testing::WithParamInterface<HeadCase>
{
};

TEST_P(SidebarChangedHead, MergesOrRebasesOnlyTheBranchTheMenuNamed)
{
    const HeadCase &param = GetParam();
    if (param.shownOn == u"--detach"_s)
        repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s, mainBranch});
    else
        repo.git({u"checkout"_s, u"-q"_s, param.shownOn == u"main"_s ? mainBranch : param.shownOn});
    load();
    const SidebarViewModel::AskedHead asked = model.shownHead();
    const QString target = param.shownOn == u"main"_s ? mainBranch : param.shownOn;
    const bool rebase = param.action == HeadAction::rebase;
    const QString other = rebase ? mainBranch : u"feat"_s;
    const BranchEntry feat = row(u"refs/heads/feat"_s);
    for (QStringList args : param.meanwhile)
        repo.git(args.replaceInStrings(u"MAIN"_s, mainBranch));
    const QString before = refs();

    if (rebase)
        QCoro::waitFor(model.rebase(u"refs/heads/"_s + mainBranch, &toasts, asked));
    else if (param.action == HeadAction::merge)
        QCoro::waitFor(model.merge(feat.fullRefName, &toasts, asked));
    else
        QCoro::waitFor(model.fastForward(feat, &toasts, asked));

    if (!param.notice.isEmpty()) {
        EXPECT_EQ(toastMessages(toasts), QStringList{QString(param.notice).replace(u"MAIN"_s, mainBranch)});
        EXPECT_EQ(refs(), before) << "nothing merged or rebased anywhere";
        return;
    }
    EXPECT_EQ(toastMessages(toasts).size(), 1);
    EXPECT_TRUE(contains(target, other));
    EXPECT_FALSE(contains(u"side"_s, other));
}

const QStringList toSide{u"checkout"_s, u"-q"_s, u"side"_s};
const QStringList toMain{u"checkout"_s, u"-q"_s, u"MAIN"_s};
const QStringList detach{u"checkout"_s, u"-q"_s, u"--detach"_s};

INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarChangedHead,
    testing::Values(
        HeadCase{"mergeAfterACheckout", HeadAction::merge, u"main"_s, {toSide}, u"Nothing was merged: “MAIN” is no longer checked out"_s},
        HeadCase{"mergeAfterADetach", HeadAction::merge, u"main"_s, {detach}, u"Nothing was merged: “MAIN” is no longer checked out"_s},
        HeadCase{"mergeUnchanged", HeadAction::merge, u"main"_s, {}, {}},
        HeadCase{"mergeAfterACheckoutBack", HeadAction::merge, u"main"_s, {toSide, toMain}, {}},
        HeadCase{"mergeShownOnADetachedHead", HeadAction::merge, u"--detach"_s, {toMain},
                 u"Nothing was merged: “MAIN” has been checked out since you were asked"_s},
        HeadCase{"rebaseAfterACheckout", HeadAction::rebase, u"feat"_s, {toSide}, u"Nothing was rebased: “feat” is no longer checked out"_s},
        HeadCase{"rebaseUnchanged", HeadAction::rebase, u"feat"_s, {}, {}},
        HeadCase{"fastForwardAfterACheckout", HeadAction::fastForward, u"done"_s, {toSide},
                 u"Nothing was fast-forwarded: “done” is no longer checked out"_s},
        HeadCase{"fastForwardUnchanged", HeadAction::fastForward, u"done"_s, {}, {}}),
    [](const testing::TestParamInfo<HeadCase> &info) { return std::string(info.param.name); });

// A delete asked about, a change made in a terminal or by another clone while its question was
// open, then the answer.
enum class Delete { branch, forcedBranch, remoteBranch, tag };

struct DeleteCase
{
    const char *name;
    Delete kind;
    bool moved;
};

class SidebarChangedDelete : public SidebarChangedMeanwhile, public testing::WithParamInterface<DeleteCase>
{
protected:
    // Asks as the sidebar does and answers yes; returns the ref the delete is about.
    void ask(Delete kind)
    {
        switch (kind) {
        case Delete::branch:
            return;
        case Delete::forcedBranch:
            // git refuses the unmerged branch: that is the question.
            QCoro::waitFor(model.deleteBranch(row(u"refs/heads/feat2"_s), &toasts));
            ASSERT_TRUE(model.pendingForceDeleteBranch());
            return;
        case Delete::remoteBranch:
            model.setPendingRemoteDeleteBranch(row(u"refs/remotes/origin/rfeat"_s));
            return;
        case Delete::tag:
            ASSERT_EQ(model.localTags().size(), 1);
            model.setPendingDeleteTag(model.localTags().at(0));
            return;
        }
    }

    // The change made while the question is open; the ref's new value.
    QString move(Delete kind)
    {
        switch (kind) {
        case Delete::branch:
            // Still merged: only the tip differs.
            repo.git({u"branch"_s, u"-f"_s, u"done"_s, mainBranch});
            return repo.head();
        case Delete::forcedBranch: {
            repo.git({u"checkout"_s, u"-q"_s, u"feat2"_s});
            repo.write(u"new.txt"_s, "new\n");
            const QString tip = repo.commitAll(u"new on feat2"_s);
            repo.git({u"checkout"_s, u"-q"_s, mainBranch});
            return tip;
        }
        case Delete::remoteBranch: {
            TempRepo other(TempRepo::Init::none);
            TempRepo::runGit({u"clone"_s, u"-q"_s, upstream.path(), other.path()}, other.path());
            other.git({u"checkout"_s, u"-q"_s, u"rfeat"_s});
            other.write(u"theirs.txt"_s, "theirs\n");
            const QString tip = other.commitAll(u"another person's work"_s);
            other.git({u"push"_s, u"-q"_s, u"origin"_s, u"rfeat"_s});
            return tip;
        }
        case Delete::tag:
            repo.git({u"tag"_s, u"-f"_s, u"v1"_s, u"feat"_s});
            return repo.git({u"rev-parse"_s, u"feat"_s}).trimmed();
        }
        return {};
    }

    void answer(Delete kind)
    {
        switch (kind) {
        case Delete::branch:
            QCoro::waitFor(model.deleteBranch(m_askedRow, &toasts));
            return;
        case Delete::forcedBranch:
            QCoro::waitFor(model.confirmForceDeleteBranch(&toasts));
            return;
        case Delete::remoteBranch:
            QCoro::waitFor(model.confirmDeleteRemoteBranch(&toasts));
            return;
        case Delete::tag:
            QCoro::waitFor(model.confirmDeleteTag(&toasts));
            return;
        }
    }

    // What the ref points at now; empty when it is gone.
    QString refNow(Delete kind) const
    {
        static const QString refs[] = {u"refs/heads/done"_s, u"refs/heads/feat2"_s, u"refs/heads/rfeat"_s,
                                       u"refs/tags/v1"_s};
        const QString ref = refs[int(kind)];
        if (kind == Delete::remoteBranch)
            return upstreamGit({u"for-each-ref"_s, u"--format=%(objectname)"_s, ref});
        return QString::fromUtf8(repo.gitResult({u"for-each-ref"_s, u"--format=%(*objectname)%(objectname)"_s, ref})
                                     .out.trimmed())
            .left(40);
    }

    BranchEntry m_askedRow;
};

TEST_P(SidebarChangedDelete, DeletesOnlyWhatTheQuestionSaw)
{
    const DeleteCase &param = GetParam();
    load();
    m_askedRow = row(u"refs/heads/done"_s);
    ask(param.kind);
    const QString moved = param.moved ? move(param.kind) : QString();

    answer(param.kind);

    static const QString notices[] = {
        u"Nothing was deleted: “done” has new commits since you were asked"_s,
        u"Nothing was deleted: “feat2” has new commits since you were asked"_s,
        u"Nothing was deleted: “origin/rfeat” has changed on the remote since it was last fetched"_s,
        u"Nothing was deleted: “v1” has moved since you were asked"_s};
    static const QString deleted[] = {u"Deleted branch 'done'"_s, u"Force deleted branch 'feat2'"_s,
                                      u"Deleted remote branch 'origin/rfeat'"_s, u"Deleted tag 'v1'"_s};
    const int kind = int(param.kind);
    EXPECT_EQ(toastMessages(toasts), QStringList{param.moved ? notices[kind] : deleted[kind]});
    EXPECT_EQ(refNow(param.kind), moved) << "kept where it was moved to, or gone";
}

INSTANTIATE_TEST_SUITE_P(Cases, SidebarChangedDelete,
                         testing::Values(DeleteCase{"branchMoved", Delete::branch, true},
                                         DeleteCase{"branchUnchanged", Delete::branch, false},
                                         DeleteCase{"forcedBranchMoved", Delete::forcedBranch, true},
                                         DeleteCase{"forcedBranchUnchanged", Delete::forcedBranch, false},
                                         DeleteCase{"remoteBranchMoved", Delete::remoteBranch, true},
                                         DeleteCase{"remoteBranchUnchanged", Delete::remoteBranch, false},
                                         DeleteCase{"tagMoved", Delete::tag, true},
                                         DeleteCase{"tagUnchanged", Delete::tag, false}),
                         [](const testing::TestParamInfo<DeleteCase> &info) { return std::string(info.param.name); });

} // namespace
