/*
 * Checks the tree of blocks and runs that `MarkdownRenderModel::parse` makes of Markdown text, and
 * which destinations `linkTarget` accepts as links. Small builder functions put the expected tree
 * together by hand, and parameterized cases compare it block by block with the parsed one. The
 * nesting tests work the other way round: they generate texts with up to thousands of levels and
 * walk the resulting tree to see that its depth is bounded while its text and order survive. The
 * `PrintTo` overloads only serve GoogleTest's failure messages.
 */
#include "Views/Markdown/MarkdownRenderModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = MarkdownBlockKind;
using Font = MarkdownRunFont;

// The base of the run builders. What a builder does not set keeps the default of `MarkdownRun`, so
// an expected run states only what differs from plain text.
MarkdownRun styled(const QString &text, Font font, bool codeColours = false)
{
    MarkdownRun run;
    run.text = text;
    run.font = font;
    run.codeColours = codeColours;
    return run;
}

MarkdownRun plain(const QString &text) { return styled(text, Font::inherit); }
// `text` is the run as the model holds it, with a space at either side: the source `c` in
// backticks is expected as " c ".
MarkdownRun code(const QString &text) { return styled(text, Font::code, true); }

MarkdownRun link(const QString &text, const QString &url)
{
    MarkdownRun run = plain(text);
    run.link = QUrl(url);
    return run;
}

MarkdownRun struck(const QString &text)
{
    MarkdownRun run = plain(text);
    run.struckThrough = true;
    return run;
}

MarkdownBlock blockOf(Kind kind, int level = 0)
{
    MarkdownBlock block;
    block.kind = kind;
    block.level = level;
    return block;
}

MarkdownBlock paragraph(QList<MarkdownRun> runs)
{
    MarkdownBlock block = blockOf(Kind::paragraph);
    block.runs = std::move(runs);
    return block;
}

MarkdownBlock heading(int level, QList<MarkdownRun> runs)
{
    MarkdownBlock block = blockOf(Kind::heading, level);
    block.runs = std::move(runs);
    return block;
}

// The whole code is one plain run with its line breaks inside; the block's kind, not the run's
// font, marks it as code. The newline before the closing fence is not part of it: the lines "a",
// "", "b", "" give "a\n\nb\n".
MarkdownBlock codeBlock(const QString &text)
{
    MarkdownBlock block = blockOf(Kind::codeBlock);
    block.runs = {plain(text)};
    return block;
}

// Raw HTML kept as written, in one plain run, without a final newline.
MarkdownBlock source(const QString &text)
{
    MarkdownBlock block = blockOf(Kind::source);
    block.runs = {plain(text)};
    return block;
}

// `marker` is the finished text before the item, "•" or "1." with its dot, so the expected number
// is spelled out here and not derived from the item's position.
MarkdownBlock item(const QString &marker, QList<MarkdownBlock> children)
{
    MarkdownBlock block = blockOf(Kind::listItem);
    block.marker = marker;
    block.children = std::move(children);
    return block;
}

// A task item keeps its list marker next to its state: "1. [X] first" is expected with the marker
// "1." and the state `done`, and without the brackets in its text.
MarkdownBlock task(MarkdownTask state, QList<MarkdownBlock> children, const QString &marker = u"•"_s)
{
    MarkdownBlock block = item(marker, std::move(children));
    block.task = state;
    return block;
}

// `ordered` does not number anything; the items have to bring markers that match it.
MarkdownBlock list(bool ordered, QList<MarkdownBlock> items)
{
    MarkdownBlock block = blockOf(Kind::list);
    block.ordered = ordered;
    block.children = std::move(items);
    return block;
}

MarkdownBlock quote(QList<MarkdownBlock> children)
{
    MarkdownBlock block = blockOf(Kind::quote);
    block.children = std::move(children);
    return block;
}

// The header is the first of `rows`. Cells are plain strings, not runs, so emphasis and code
// markers stay in them. Each row has `columns` cells: a missing one is expected as an empty
// string.
MarkdownBlock table(int columns, QList<QStringList> rows)
{
    MarkdownBlock block = blockOf(Kind::table);
    block.columns = columns;
    block.rows = std::move(rows);
    return block;
}

struct RenderCase
{
    // Becomes part of the test's name, so it must be unique and hold only ASCII letters, digits
    // and underscores.
    const char *name;
    QString markdown;
    QList<MarkdownBlock> blocks;
};

void PrintTo(const RenderCase &c, std::ostream *os) { *os << c.name; }

} // namespace

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which searches the namespace of `MarkdownBlock` itself.
void PrintTo(const MarkdownBlock &block, std::ostream *os)
{
    *os << "{kind " << int(block.kind) << ", level " << block.level << ", marker \"" << block.marker.toStdString()
        << "\", task " << int(block.task) << ", runs [";
    for (const MarkdownRun &run : block.runs) {
        *os << "(\"" << run.text.toStdString() << "\" font " << int(run.font) << (run.codeColours ? " code" : "")
            << (run.struckThrough ? " struck" : "") << (run.link.isEmpty() ? "" : " link ")
            << run.link.toString().toStdString() << ")";
    }
    *os << "], children [";
    // Children are printed in full by the same function, so a difference deep inside a block is
    // visible in the message for its top-level block.
    for (const MarkdownBlock &child : block.children)
        PrintTo(child, os);
    *os << "], columns " << block.columns << ", rows [";
    for (const QStringList &row : block.rows)
        *os << "(" << row.join(u'|').toStdString() << ")";
    *os << "]}";
}

namespace {

class MarkdownRendering : public testing::TestWithParam<RenderCase> {};

} // namespace

TEST_P(MarkdownRendering, GivesTheBlocksAndRunsOfTheText)
{
    const MarkdownRenderModel model = MarkdownRenderModel::parse(GetParam().markdown);
    // Stops the test when the counts differ, since the loop below indexes both lists with the same
    // `i`.
    ASSERT_EQ(model.blocks.size(), GetParam().blocks.size());
    for (qsizetype i = 0; i < model.blocks.size(); ++i)
        EXPECT_EQ(model.blocks[i], GetParam().blocks[i]) << "block " << i;
}

// Neighbouring text of one style is expected as a single run: "a\nb" becomes "a b", and inline
// HTML joins the text around it. Where styles nest, the outermost one sets the font: in `***x***`
// that is the emphasis, so the run is italic. Code inside strong text is bold too, but still has
// `codeColours` set. An ordered list is numbered from one whatever its source says, so "3." and
// "4." give "1." and "2.".
INSTANTIATE_TEST_SUITE_P(
    Snippets, MarkdownRendering,
    testing::Values(
        RenderCase{"empty", u""_s, {}},
        RenderCase{"headings",
                   u"# a\n## b\n### c\n#### d\n##### e\n###### f"_s,
                   {heading(1, {plain(u"a"_s)}), heading(2, {plain(u"b"_s)}), heading(3, {plain(u"c"_s)}),
                    heading(4, {plain(u"d"_s)}), heading(5, {plain(u"e"_s)}), heading(6, {plain(u"f"_s)})}},
        RenderCase{"heading_with_styled_runs",
                   u"# **s** *e* `c`"_s,
                   {heading(1, {styled(u"s"_s, Font::bold), plain(u" "_s), styled(u"e"_s, Font::italic),
                                plain(u" "_s), code(u" c "_s)})}},
        RenderCase{"fenced_code_ignores_its_language", u"```swift\na\n```"_s, {codeBlock(u"a"_s)}},
        RenderCase{"code_keeps_inner_empty_lines", u"```\na\n\nb\n\n```"_s, {codeBlock(u"a\n\nb\n"_s)}},
        RenderCase{"bullet_list", u"- x"_s, {list(false, {item(u"•"_s, {paragraph({plain(u"x"_s)})})})}},
        RenderCase{"ordered_list_counts_from_one",
                   u"3. a\n4. b"_s,
                   {list(true, {item(u"1."_s, {paragraph({plain(u"a"_s)})}),
                                item(u"2."_s, {paragraph({plain(u"b"_s)})})})}},
        RenderCase{"task_items_with_check_boxes",
                   u"- [x] done\n- [ ] to do\n- plain"_s,
                   {list(false, {task(MarkdownTask::done, {paragraph({plain(u"done"_s)})}),
                                 task(MarkdownTask::open, {paragraph({plain(u"to do"_s)})}),
                                 item(u"•"_s, {paragraph({plain(u"plain"_s)})})})}},
        RenderCase{"numbered_task_items",
                   u"1. [X] first\n2. [ ] second"_s,
                   {list(true, {task(MarkdownTask::done, {paragraph({plain(u"first"_s)})}, u"1."_s),
                                task(MarkdownTask::open, {paragraph({plain(u"second"_s)})}, u"2."_s)})}},
        RenderCase{"nested_blocks_in_an_item",
                   u"- a\n  - b\n\n  ```\n  c\n  ```\n  > d"_s,
                   {list(false, {item(u"•"_s, {paragraph({plain(u"a"_s)}),
                                               list(false, {item(u"•"_s, {paragraph({plain(u"b"_s)})})}),
                                               codeBlock(u"c"_s), quote({paragraph({plain(u"d"_s)})})})})}},
        RenderCase{"quote_holding_a_list",
                   u"> - q"_s,
                   {quote({list(false, {item(u"•"_s, {paragraph({plain(u"q"_s)})})})})}},
        RenderCase{"thematic_break", u"a\n\n---\n\nb"_s,
                   {paragraph({plain(u"a"_s)}), blockOf(Kind::thematicBreak), paragraph({plain(u"b"_s)})}},
        RenderCase{"raw_html_block", u"<div>x</div>"_s, {source(u"<div>x</div>"_s)}},
        RenderCase{"table_keeps_markers_and_pads_rows",
                   u"| a | b |\n|---|---|\n| **x** |"_s,
                   {table(2, {{u"a"_s, u"b"_s}, {u"**x**"_s, QString()}})}},
        // Cells beyond the header's are not part of a table row.
        RenderCase{"table_cells_keep_code_and_emphasis_markers",
                   u"| `c` | *e* |\n|:--|--:|\n| t | u | v |"_s,
                   {table(2, {{u"`c`"_s, u"*e*"_s}, {u"t"_s, u"u"_s}})}},
        RenderCase{"soft_break_is_a_space", u"a\nb"_s, {paragraph({plain(u"a b"_s)})}},
        RenderCase{"two_spaces_break_the_line", u"a  \nb"_s, {paragraph({plain(u"a\nb"_s)})}},
        RenderCase{"backslash_breaks_the_line", u"a\\\nb"_s, {paragraph({plain(u"a\nb"_s)})}},
        RenderCase{"code_span", u"`c`"_s, {paragraph({code(u" c "_s)})}},
        RenderCase{"inline_styles",
                   u"**b** *i* ~~s~~"_s,
                   {paragraph({styled(u"b"_s, Font::bold), plain(u" "_s), styled(u"i"_s, Font::italic),
                               plain(u" "_s), struck(u"s"_s)})}},
        RenderCase{"outermost_of_strong_and_emphasis_wins", u"***x***"_s,
                   {paragraph({styled(u"x"_s, Font::italic)})}},
        RenderCase{"code_in_strong_takes_the_bold_font_and_keeps_its_colours",
                   u"**a `c`**"_s,
                   {paragraph({styled(u"a "_s, Font::bold), styled(u" c "_s, Font::bold, true)})}},
        RenderCase{"image_by_source", u"![alt](p.png)"_s, {paragraph({plain(u"[image: p.png]"_s)})}},
        RenderCase{"image_by_title", u"![alt](p.png \"T\")"_s, {paragraph({plain(u"[image: T]"_s)})}},
        RenderCase{"image_without_either", u"![]()"_s, {paragraph({plain(u"[image: ]"_s)})}},
        RenderCase{"inline_html_is_its_source", u"a <b>x</b>"_s, {paragraph({plain(u"a <b>x</b>"_s)})}},
        RenderCase{"bare_address_stays_text", u"see https://e.x"_s, {paragraph({plain(u"see https://e.x"_s)})}},
        RenderCase{"bracketed_address_is_a_link", u"<https://e.x>"_s,
                   {paragraph({link(u"https://e.x"_s, u"https://e.x"_s)})}},
        RenderCase{"link", u"[a](https://e.x)"_s, {paragraph({link(u"a"_s, u"https://e.x"_s)})}},
        RenderCase{"link_to_a_local_program_is_text", u"[run](file:///usr/bin/xterm)"_s,
                   {paragraph({plain(u"run"_s)})}}),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase
{
    const char *name;
    QString destination;
    bool isLink;
};

class MarkdownLinks : public testing::TestWithParam<LinkCase> {};

// Files of a repository come from anyone: only web and mail addresses may be opened.
TEST_P(MarkdownLinks, CarryOnlyWebAndMailAddresses)
{
    // An empty URL is how `linkTarget` refuses a destination. The message shows the URL that was
    // returned, which tells what got through when a refusal was expected.
    const QUrl target = MarkdownRenderModel::linkTarget(GetParam().destination);
    EXPECT_EQ(!target.isEmpty(), GetParam().isLink) << target.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Destinations, MarkdownLinks,
                         testing::Values(LinkCase{"https", u"https://e.x"_s, true},
                                         LinkCase{"upper_case_http", u"HTTP://E.X"_s, true},
                                         LinkCase{"mailto", u"mailto:a@b.c"_s, true},
                                         LinkCase{"file", u"file:///usr/bin/xterm"_s, false},
                                         LinkCase{"javascript", u"javascript:alert(1)"_s, false},
                                         LinkCase{"smb", u"smb://h/s"_s, false},
                                         LinkCase{"relative", u"docs/x.md"_s, false},
                                         LinkCase{"fragment", u"#top"_s, false},
                                         LinkCase{"empty", u""_s, false},
                                         LinkCase{"web_without_host", u"https:///x"_s, false},
                                         LinkCase{"malformed", u"http://e x"_s, false}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Levels of lists and quotes down to the deepest block.
int nestingDepth(const QList<MarkdownBlock> &blocks)
{
    int deepest = 0;
    for (const MarkdownBlock &block : blocks) {
        // List items are levels of the tree but are not counted, so a list inside an item of
        // another list gives 2, not 4.
        const bool nests = block.kind == Kind::list || block.kind == Kind::quote;
        deepest = qMax(deepest, nestingDepth(block.children) + (nests ? 1 : 0));
    }
    return deepest;
}

// The text of the last block that holds text, the deepest one of a nested text.
QString lastText(const QList<MarkdownBlock> &blocks)
{
    // Goes backwards and looks into the children before the block's own runs, so the first text
    // found is the last one in reading order. Blocks without runs, such as a thematic break, are
    // passed over; table cells are not looked at.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        QString text = lastText(blocks[i].children);
        if (text.isEmpty()) {
            for (const MarkdownRun &run : blocks[i].runs)
                text += run.text;
        }
        if (!text.isEmpty())
            return text;
    }
    return {};
}

struct NestingCase
{
    const char *name;
    QString markdown;
};

void PrintTo(const NestingCase &c, std::ostream *os) { *os << c.name; }

class MarkdownNesting : public testing::TestWithParam<NestingCase> {};

} // namespace

TEST_P(MarkdownNesting, ADeeplyNestedTextIsShownWithItsDeepestLevelsFlat)
{
    const MarkdownRenderModel model = MarkdownRenderModel::parse(GetParam().markdown);
    ASSERT_FALSE(model.blocks.isEmpty());
    // The lower bound makes sure that nesting is still shown and not flattened altogether; the
    // upper one that the tree stays shallow however deep the source is.
    EXPECT_GE(nestingDepth(model.blocks), 8);
    EXPECT_LE(nestingDepth(model.blocks), 16);
    // An exact match: the innermost text must neither get lost nor carry leftover markers.
    EXPECT_EQ(lastText(model.blocks), u"deepest"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownNesting,
    testing::Values(NestingCase{"quotes", QString(10'000, u'>') + u" deepest\n"_s},
                    NestingCase{"bullets", u"- "_s.repeated(5'000) + u"deepest\n"_s},
                    NestingCase{"numbers", u"1. "_s.repeated(5'000) + u"deepest\n"_s},
                    NestingCase{"indented items",
                                []() -> QString {
                                    QString text;
                                    // Each item is indented two columns more than the one before,
                                    // which is where that one's text starts, so it becomes its
                                    // child. Level 299 has 598 spaces, and "deepest" follows with
                                    // 600 as the 301st level.
                                    for (int level = 0; level < 300; ++level)
                                        text += QString(level * 2, u' ') + u"- level "_s + QString::number(level)
                                                + u"\n"_s;
                                    return text + QString(600, u' ') + u"- deepest\n"_s;
                                }()},
                    NestingCase{"quotes and lists", u"> - "_s.repeated(3'000) + u"deepest\n"_s}),
    [](const testing::TestParamInfo<NestingCase> &info) {
        // Spaces are not allowed in test names: "quotes and lists" becomes "quotes_and_lists".
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST(MarkdownNesting, KeepsEveryBlockOfTheDeepLevelsInTheirOrder)
{
    QString text;
    for (int level = 0; level < 40; ++level)
        text += u"> "_s.repeated(level + 1) + u"line "_s + QString::number(level) + u"\n"_s
                + u"> "_s.repeated(level + 1) + u"\n"_s;
    const MarkdownRenderModel model = MarkdownRenderModel::parse(text);
    QStringList texts;
    // A queue for walking the tree breadth first. It holds pointers into `model`, which stays
    // unchanged while they are in use.
    QList<const QList<MarkdownBlock> *> pending{&model.blocks};
    while (!pending.isEmpty()) {
        const QList<MarkdownBlock> *blocks = pending.takeFirst();
        for (const MarkdownBlock &block : *blocks) {
            // `value(0)` gives an empty run for a paragraph without runs, where indexing would be
            // out of range. Other blocks queue their children behind the waiting ones, so
            // shallower lines come first, as in the source.
            if (block.kind == Kind::paragraph)
                texts.append(block.runs.value(0).text);
            else
                pending.append(&block.children);
        }
    }
    QStringList expected;
    for (int level = 0; level < 40; ++level)
        expected.append(u"line "_s + QString::number(level));
    // Comparing whole lists catches a line that is lost, doubled or out of order, also among the
    // levels laid flat.
    EXPECT_EQ(texts, expected);
}

TEST(MarkdownNesting, DeeplyNestedEmphasisKeepsTheOutermostFont)
{
    // An even number of asterisks pairs up entirely as strong, here 10,000 times, so the outermost
    // font is bold. An odd number, as in `***x***`, leaves an emphasis outermost.
    const QString text = QString(20'000, u'*') + u"deepest"_s + QString(20'000, u'*') + u"\n"_s;
    const MarkdownRenderModel model = MarkdownRenderModel::parse(text);
    ASSERT_EQ(model.blocks.size(), 1);
    QString shown;
    for (const MarkdownRun &run : model.blocks.first().runs) {
        if (run.text.contains(u"deepest"_s)) {
            EXPECT_EQ(run.font, Font::bold);
        }
        shown += run.text;
    }
    // All runs together must be the bare word, so no asterisk may be left over as text.
    EXPECT_EQ(shown, u"deepest"_s);
}
