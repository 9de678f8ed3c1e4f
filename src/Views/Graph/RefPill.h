#pragma once

#include "Models/GraphCommit.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

struct ThemeTokens;

// One badge of the refs column: HEAD, a branch or a tag.
struct RefPill
{
    // The ref's name, or "HEAD", before shortening.
    QString text;
    QColor backgroundColor;
    // Drawn as an outline instead of a filled badge.
    bool isOutline = false;
    // 0 to 1; 0 or less hides the pill and takes no room.
    double opacity = 1;

    friend bool operator==(const RefPill &, const RefPill &) = default;
};

// The pills of one row. HEAD leads when the row's commit is HEAD; then the refs of the commit
// itself (at full strength), then those faded in from descendants; within each, branches come
// before remote branches and tags, main or master first. A remote branch whose local twin stands
// at the same commit is left out. `opacities` is keyed by GraphRef::id(); a missing key means
// fully shown.
QList<RefPill> makeRefPills(const QList<GraphRef> &refs, bool isHead,
                            const QHash<QString, double> &opacities, const ThemeTokens &tokens);

// What a pill shows: the text, and how many of its leading UTF-16 units are drawn dimmed.
struct PillDisplayText
{
    QString text;
    qsizetype dimmedLength = 0;

    friend bool operator==(const PillDisplayText &, const PillDisplayText &) = default;
};

// Shortens the part after the last "/" to at most `maxLength` user-perceived characters (keeping
// both ends around an ellipsis) and dims everything up to that "/"; a text without "/" keeps only
// its beginning.
PillDisplayText pillDisplayText(const QString &text, int maxLength);
