#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

// The font a run sets for itself; `inherit` takes its block's font (a heading's, or the body's).
enum class MarkdownRunFont { inherit, bold, italic, code };

// One styled piece of a block's text.
struct MarkdownRun
{
    QString text;
    MarkdownRunFont font = MarkdownRunFont::inherit;
    // Orange on a faint panel: inline code, kept when strong or emphasis text sets the font.
    bool codeColours = false;
    bool struckThrough = false;
    // Empty when the run is no link.
    QUrl link;

    friend bool operator==(const MarkdownRun &, const MarkdownRun &) = default;
};

// A list item's check box, for the items of a task list ("- [ ]", "- [x]").
enum class MarkdownTask { none, open, done };

enum class MarkdownBlockKind {
    heading,
    paragraph,
    codeBlock,
    list,
    listItem,
    thematicBreak,
    quote,
    table,
    // Any other block, shown as its Markdown source in the body font.
    source,
};

// One block of the rendered text. Which fields a block uses depends on its kind: runs for headings,
// paragraphs and source blocks (the code text is one run), children for lists (their items),
// items and quotes, cells for tables.
struct MarkdownBlock
{
    MarkdownBlockKind kind = MarkdownBlockKind::paragraph;
    // A heading's level, 1 to 6.
    int level = 0;
    // A list item's marker: "•" or its number and a full stop.
    QString marker;
    MarkdownTask task = MarkdownTask::none;
    bool ordered = false;
    QList<MarkdownRun> runs;
    QList<MarkdownBlock> children;
    // A table's header row first, then its body rows, each as wide as `columns` (missing cells
    // are empty).
    QList<QStringList> rows;
    int columns = 0;

    // Written out: a defaulted comparison cannot compare the list of its own type.
    friend bool operator==(const MarkdownBlock &a, const MarkdownBlock &b);
};

// What a Markdown text renders to: its top-level blocks, in order, read from the cmark-gfm tree
// with the table, strikethrough and task-list extensions (bare addresses stay text).
struct MarkdownRenderModel
{
    QList<MarkdownBlock> blocks;

    static MarkdownRenderModel parse(const QString &markdown);

    // The address a link may carry: a well-formed http, https or mailto address. Anything else a
    // file of a repository could link to (a local path, a program, another protocol) gives none.
    static QUrl linkTarget(const QString &destination);

    friend bool operator==(const MarkdownRenderModel &a, const MarkdownRenderModel &b) { return a.blocks == b.blocks; }
};
