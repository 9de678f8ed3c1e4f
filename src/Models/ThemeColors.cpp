/*
 * Reads the colour groups of a theme file into plain aggregates. ThemeColors::read opens one
 * nested object per group and hands its reader to that group's own read, which asks for each
 * colour by key. Values are matched to fields by position alone, so the order of the calls must
 * follow the order of the fields in the header. A fault throws out of the whole chain, so no
 * partly filled set is returned.
 */
#include "Models/ThemeColors.h"

#include "Models/ThemeJsonReader.h"

using namespace Qt::StringLiterals;

// Braced initialisers run left to right, so each group reads its keys in declared order.

StatusColors StatusColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"success"_s), g.color(u"warning"_s), g.color(u"error"_s), g.color(u"info"_s)};
}

DiffColors DiffColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"addition"_s), g.color(u"deletion"_s), g.color(u"context"_s), g.color(u"hunkHeader"_s)};
}

FileStatusColors FileStatusColors::read(const ThemeJsonReader &g)
{
    // All five fields have the same type, so two swapped keys would still compile and only show as
    // wrong colours.
    return {g.color(u"added"_s), g.color(u"deleted"_s), g.color(u"modified"_s), g.color(u"renamed"_s),
            g.color(u"untracked"_s)};
}

GraphColors GraphColors::read(const ThemeJsonReader &g)
{
    // An empty lanePalette array is accepted and gives an empty list, but the key itself must be
    // there.
    return {g.colorList(u"lanePalette"_s), g.color(u"nodeOutline"_s)};
}

RefColors RefColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"localBranch"_s), g.color(u"remoteBranch"_s), g.color(u"tag"_s), g.color(u"head"_s),
            g.color(u"currentBranch"_s)};
}

SidebarColors SidebarColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"selectionBackground"_s), g.color(u"hoverBackground"_s), g.color(u"currentBranchIcon"_s),
            g.color(u"mainBranchIcon"_s),      g.color(u"remoteBadgeOnline"_s), g.color(u"remoteBadgeLocal"_s)};
}

ToolbarColors ToolbarColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"buttonHover"_s), g.color(u"activeIndicator"_s)};
}

ConflictColors ConflictColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"bannerBackground"_s), g.color(u"bannerForeground"_s), g.color(u"buttonBackground"_s)};
}

ToastColors ToastColors::read(const ThemeJsonReader &g)
{
    // The keys "warning" and "error" also occur in the status group; each reader looks only inside
    // its own object, so the two pairs stay independent.
    return {g.color(u"notice"_s), g.color(u"warning"_s), g.color(u"error"_s)};
}

SyntaxColors SyntaxColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"keyword"_s), g.color(u"type"_s),     g.color(u"string"_s),
            g.color(u"comment"_s), g.color(u"number"_s),   g.color(u"property"_s),
            g.color(u"function"_s), g.color(u"directive"_s), g.color(u"plain"_s)};
}

GeneralColors GeneralColors::read(const ThemeJsonReader &g)
{
    return {g.color(u"accent"_s), g.color(u"stageAction"_s), g.color(u"unstageAction"_s),
            g.color(u"diffAdditionsStat"_s), g.color(u"diffDeletionsStat"_s)};
}

ThemeColors ThemeColors::read(const ThemeJsonReader &c)
{
    // Each group is opened and read to its end before the next one is opened. A bad "info" inside
    // "status" is therefore reported even when "diff" is missing altogether.
    return {StatusColors::read(c.object(u"status"_s)),
            DiffColors::read(c.object(u"diff"_s)),
            FileStatusColors::read(c.object(u"fileStatus"_s)),
            GraphColors::read(c.object(u"graph"_s)),
            RefColors::read(c.object(u"refs"_s)),
            SidebarColors::read(c.object(u"sidebar"_s)),
            ToolbarColors::read(c.object(u"toolbar"_s)),
            ConflictColors::read(c.object(u"conflict"_s)),
            ToastColors::read(c.object(u"toast"_s)),
            SyntaxColors::read(c.object(u"syntax"_s)),
            GeneralColors::read(c.object(u"general"_s))};
}
