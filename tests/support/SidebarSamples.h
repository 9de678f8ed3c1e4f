#pragma once

#include "Models/BranchEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

// A repository's refs for sidebar tests and pictures: main (current, ahead 3 and behind 2 of
// origin/main), feature/a and feature/b, a merged "old", a remote tree on origin with main,
// feature/x and a stray "hotfix" on upstream.
QList<BranchEntry> sampleSidebarBranches();
QList<TagEntry> sampleSidebarTags();
// Made a few minutes before `now`.
QList<StashEntry> sampleSidebarStashes(const QDateTime &now);

class FakeGitService;
class SidebarViewModel;
struct RepoEntry;

// Loads the model from the double as a tab would, answering the tag, stash and merged-branch
// reads with these lists (the double's own branchEntries are the branches), then reads the
// remote's tags as a fetch does.
void loadSidebar(SidebarViewModel &model, FakeGitService &git, const RepoEntry &repo, const QList<TagEntry> &tags,
                 const QList<StashEntry> &stashes, const QStringList &merged);
