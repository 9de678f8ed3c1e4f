#include "Views/Markdown/MarkdownRenderModel.h"

#include "Services/LocalizationManager.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

MarkdownRun textRun(QString text, MarkdownRunFont font = MarkdownRunFont::inherit, bool codeColours = false)
{
    MarkdownRun run;
    run.text = std::move(text);
    run.font = font;
    run.codeColours = codeColours;
    return run;
}

MarkdownBlock blockOf(MarkdownBlockKind kind, int level = 0)
{
    MarkdownBlock block;
    block.kind = kind;
    block.level = level;
    return block;
}

QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

bool hasTypeString(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// The node written back as Markdown, without the line ends the writer closes blocks with.
QString markdownSource(cmark_node *node)
{
    char *written = cmark_render_commonmark(node, CMARK_OPT_DEFAULT, 0);
    QString text = QString::fromUtf8(written);
    std::free(written);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

struct InlineStyle
{
    // Set by the outermost strong or emphasis element, which styles everything inside it.
    std::optional<MarkdownRunFont> font;
    bool struckThrough = false;
    // Set by the outermost link.
    std::optional<QUrl> link;
};

MarkdownRun styledRun(MarkdownRun run, const InlineStyle &style)
{
    if (style.font)
        run.font = *style.font;
    run.struckThrough = run.struckThrough || style.struckThrough;
    if (style.link)
        run.link = *style.link;
    return run;
}

// One run for a node that holds no further inline elements the view reads; none for a node
// whose children make up its text.
std::optional<MarkdownRun> leafRun(cmark_node *node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
        return textRun(fromUtf8(cmark_node_get_literal(node)));
    case CMARK_NODE_CODE:
        return textRun(u' ' + fromUtf8(cmark_node_get_literal(node)) + u' ', MarkdownRunFont::code, true);
    case CMARK_NODE_IMAGE: {
        // Nothing is loaded: the image is named by its title or its address.
        QString name = fromUtf8(cmark_node_get_title(node));
        if (name.isEmpty())
            name = fromUtf8(cmark_node_get_url(node));
        return textRun(u"[image: "_s + name + u']');
    }
    case CMARK_NODE_SOFTBREAK:
        return textRun(u" "_s);
    case CMARK_NODE_LINEBREAK:
        return textRun(u"\n"_s);
    case CMARK_NODE_STRONG:
    case CMARK_NODE_EMPH:
    case CMARK_NODE_LINK:
        return std::nullopt;
    default:
        break;
    }
    if (hasTypeString(node, "strikethrough"))
        return std::nullopt;
    return textRun(markdownSource(node));
}

// The runs of a node's inline children. Walked with the tree's iterator and a stack of styles
// rather than by recursion: emphasis can nest as deep as the text is long.
QList<MarkdownRun> inlineText(cmark_node *node)
{
    QList<MarkdownRun> runs;
    const auto append = [&runs](MarkdownRun run) {
        // Neighbours of one style are one run.
        if (!runs.isEmpty()) {
            MarkdownRun &last = runs.last();
            if (last.font == run.font && last.codeColours == run.codeColours
                && last.struckThrough == run.struckThrough && last.link == run.link) {
                last.text += run.text;
                return;
            }
        }
        runs.append(std::move(run));
    };
    QList<InlineStyle> styles{InlineStyle{}};
    cmark_iter *iter = cmark_iter_new(node);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
        cmark_node *current = cmark_iter_get_node(iter);
        if (current == node)
            continue;
        if (event == CMARK_EVENT_EXIT) {
            styles.removeLast();
            continue;
        }
        if (std::optional<MarkdownRun> run = leafRun(current)) {
            append(styledRun(std::move(*run), styles.last()));
            // Its children (an image's description, an unknown element's parts) are not read:
            // the walk goes on after the node, its exit taken here.
            cmark_iter_reset(iter, current, CMARK_EVENT_EXIT);
            continue;
        }
        InlineStyle style = styles.last();
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_STRONG:
            style.font = style.font.value_or(MarkdownRunFont::bold);
            break;
        case CMARK_NODE_EMPH:
            style.font = style.font.value_or(MarkdownRunFont::italic);
            break;
        case CMARK_NODE_LINK:
            if (!style.link)
                style.link = MarkdownRenderModel::linkTarget(fromUtf8(cmark_node_get_url(current)));
            break;
        default:
            style.struckThrough = true;
            break;
        }
        styles.append(style);
    }
    cmark_iter_free(iter);
    return runs;
}

// A cell's inline elements sit right under it: each keeps its Markdown form, markers included.
QString cellText(cmark_node *cell)
{
    QString text;
    for (cmark_node *child = cmark_node_first_child(cell); child; child = cmark_node_next(child)) {
        switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
            text += fromUtf8(cmark_node_get_literal(child));
            break;
        case CMARK_NODE_PARAGRAPH:
            for (const MarkdownRun &run : inlineText(child))
                text += run.text;
            break;
        default:
            text += markdownSource(child);
            break;
        }
    }
    return text;
}

// Lists and quotes nest this deep; what lies deeper is shown flat at the last level, so neither
// building nor laying out the text goes deeper than this, whatever the text holds.
constexpr int maxNesting = 16;

bool isContainer(cmark_node *node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_LIST:
    case CMARK_NODE_ITEM:
    case CMARK_NODE_BLOCK_QUOTE:
        return true;
    default:
        return false;
    }
}

MarkdownBlock blockView(cmark_node *node, int depth);

// The blocks that hold no further blocks, everywhere inside the container, in the text's order.
QList<MarkdownBlock> flatBlocks(cmark_node *container, int depth)
{
    QList<MarkdownBlock> blocks;
    cmark_iter *iter = cmark_iter_new(container);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || node == container || isContainer(node))
            continue;
        blocks.append(blockView(node, depth));
        cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
    }
    cmark_iter_free(iter);
    return blocks;
}

// The blocks of a list item or a quote found at `depth` levels of nesting.
QList<MarkdownBlock> childBlocks(cmark_node *parent, int depth)
{
    if (depth >= maxNesting)
        return flatBlocks(parent, depth);
    QList<MarkdownBlock> blocks;
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        blocks.append(blockView(child, depth));
    return blocks;
}

MarkdownBlock listView(cmark_node *list, int depth)
{
    MarkdownBlock block = blockOf(MarkdownBlockKind::list);
    block.ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    qlonglong number = 0;
    for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
        MarkdownBlock entry = blockOf(MarkdownBlockKind::listItem);
        // Lists count from 1 whatever number the text starts at.
        entry.marker = block.ordered ? localizedFormat(u"%lld."_s, {++number}) : localized(u"•"_s);
        if (hasTypeString(item, "tasklist"))
            entry.task = cmark_gfm_extensions_get_tasklist_item_checked(item) ? MarkdownTask::done : MarkdownTask::open;
        entry.children = childBlocks(item, depth + 1);
        block.children.append(std::move(entry));
    }
    return block;
}

MarkdownBlock tableView(cmark_node *table)
{
    MarkdownBlock block = blockOf(MarkdownBlockKind::table);
    QList<QStringList> header;
    QList<QStringList> body;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        QStringList cells;
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            cells.append(cellText(cell));
        block.columns = qMax(block.columns, int(cells.size()));
        (cmark_gfm_extensions_get_table_row_is_header(row) ? header : body).append(cells);
    }
    block.rows = header + body;
    for (QStringList &row : block.rows) {
        while (row.size() < block.columns)
            row.append(QString());
    }
    return block;
}

MarkdownBlock blockView(cmark_node *node, int depth)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING: {
        MarkdownBlock block = blockOf(MarkdownBlockKind::heading, cmark_node_get_heading_level(node));
        block.runs = inlineText(node);
        return block;
    }
    case CMARK_NODE_PARAGRAPH: {
        MarkdownBlock block = blockOf(MarkdownBlockKind::paragraph);
        block.runs = inlineText(node);
        return block;
    }
    case CMARK_NODE_CODE_BLOCK: {
        QString code = fromUtf8(cmark_node_get_literal(node));
        if (code.endsWith(u'\n'))
            code.chop(1);
        MarkdownBlock block = blockOf(MarkdownBlockKind::codeBlock);
        block.runs = {textRun(code)};
        return block;
    }
    case CMARK_NODE_LIST:
        return listView(node, depth);
    case CMARK_NODE_THEMATIC_BREAK:
        return blockOf(MarkdownBlockKind::thematicBreak);
    case CMARK_NODE_BLOCK_QUOTE: {
        MarkdownBlock block = blockOf(MarkdownBlockKind::quote);
        block.children = childBlocks(node, depth + 1);
        return block;
    }
    default:
        break;
    }
    if (hasTypeString(node, "table"))
        return tableView(node);
    MarkdownBlock block = blockOf(MarkdownBlockKind::source);
    block.runs = {textRun(markdownSource(node))};
    return block;
}

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

} // namespace

bool operator==(const MarkdownBlock &a, const MarkdownBlock &b)
{
    return a.kind == b.kind && a.level == b.level && a.marker == b.marker && a.task == b.task && a.ordered == b.ordered
        && a.runs == b.runs
        && a.children == b.children && a.rows == b.rows && a.columns == b.columns;
}

MarkdownRenderModel MarkdownRenderModel::parse(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), std::size_t(utf8.size()));
    const std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));

    MarkdownRenderModel model;
    for (cmark_node *node = cmark_node_first_child(document.get()); node; node = cmark_node_next(node))
        model.blocks.append(blockView(node, 0));
    return model;
}

QUrl MarkdownRenderModel::linkTarget(const QString &destination)
{
    const QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty())
        return url;
    if (scheme == u"mailto"_s && !url.path().isEmpty())
        return url;
    return {};
}
