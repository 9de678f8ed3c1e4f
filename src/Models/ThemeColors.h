#pragma once

#include "Models/ThemeColor.h"

#include <QtCore/QList>

class ThemeJsonReader;

// The colour set of a JSON theme: eleven groups of named colours. A set exists only complete:
// every key is required when a file is read, and none has a default. Groups compare field by
// field in declared order; colours compare by their exact text.

struct StatusColors
{
    ThemeColor success, warning, error, info;
    friend bool operator==(const StatusColors &, const StatusColors &) = default;
    static StatusColors read(const ThemeJsonReader &group);
};

struct DiffColors
{
    ThemeColor addition, deletion, context, hunkHeader;
    friend bool operator==(const DiffColors &, const DiffColors &) = default;
    static DiffColors read(const ThemeJsonReader &group);
};

struct FileStatusColors
{
    ThemeColor added, deleted, modified, renamed, untracked;
    friend bool operator==(const FileStatusColors &, const FileStatusColors &) = default;
    static FileStatusColors read(const ThemeJsonReader &group);
};

struct GraphColors
{
    // Any length, kept in the file's order; the graph itself draws with the design tokens' lanes.
    QList<ThemeColor> lanePalette;
    ThemeColor nodeOutline;
    friend bool operator==(const GraphColors &, const GraphColors &) = default;
    static GraphColors read(const ThemeJsonReader &group);
};

struct RefColors
{
    ThemeColor localBranch, remoteBranch, tag, head, currentBranch;
    friend bool operator==(const RefColors &, const RefColors &) = default;
    static RefColors read(const ThemeJsonReader &group);
};

struct SidebarColors
{
    ThemeColor selectionBackground, hoverBackground, currentBranchIcon, mainBranchIcon, remoteBadgeOnline,
        remoteBadgeLocal;
    friend bool operator==(const SidebarColors &, const SidebarColors &) = default;
    static SidebarColors read(const ThemeJsonReader &group);
};

struct ToolbarColors
{
    ThemeColor buttonHover, activeIndicator;
    friend bool operator==(const ToolbarColors &, const ToolbarColors &) = default;
    static ToolbarColors read(const ThemeJsonReader &group);
};

struct ConflictColors
{
    ThemeColor bannerBackground, bannerForeground, buttonBackground;
    friend bool operator==(const ConflictColors &, const ConflictColors &) = default;
    static ConflictColors read(const ThemeJsonReader &group);
};

struct ToastColors
{
    ThemeColor notice, warning, error;
    friend bool operator==(const ToastColors &, const ToastColors &) = default;
    static ToastColors read(const ThemeJsonReader &group);
};

struct SyntaxColors
{
    ThemeColor keyword, type, string, comment, number, property, function, directive, plain;
    friend bool operator==(const SyntaxColors &, const SyntaxColors &) = default;
    static SyntaxColors read(const ThemeJsonReader &group);
};

struct GeneralColors
{
    ThemeColor accent, stageAction, unstageAction, diffAdditionsStat, diffDeletionsStat;
    friend bool operator==(const GeneralColors &, const GeneralColors &) = default;
    static GeneralColors read(const ThemeJsonReader &group);
};

struct ThemeColors
{
    StatusColors status;
    DiffColors diff;
    FileStatusColors fileStatus;
    GraphColors graph;
    RefColors refs;
    SidebarColors sidebar;
    ToolbarColors toolbar;
    ConflictColors conflict;
    ToastColors toast;
    SyntaxColors syntax;
    GeneralColors general;

    friend bool operator==(const ThemeColors &, const ThemeColors &) = default;
    // Reads the "colors" object; throws ThemeDecodeError at the first fault.
    static ThemeColors read(const ThemeJsonReader &colors);
};
