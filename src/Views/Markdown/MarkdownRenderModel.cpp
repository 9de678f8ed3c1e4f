#include "Views/Markdown/MarkdownRenderModel.h"

#include "Services/LocalizationManager.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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

void setFont(QList<MarkdownRun> &runs, MarkdownRunFont font)
{
    for (MarkdownRun &run : runs)
        run.font = font;
}

QList<MarkdownRun> inlineText(cmark_node *node);

QList<MarkdownRun> inlineRun(cmark_node *node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
        return {textRun(fromUtf8(cmark_node_get_literal(node)))};
    case CMARK_NODE_STRONG: {
        // The outermost of strong and emphasis sets the font of everything inside it.
        QList<MarkdownRun> runs = inlineText(node);
        setFont(runs, MarkdownRunFont::bold);
        return runs;
    }
    case CMARK_NODE_EMPH: {
        QList<MarkdownRun> runs = inlineText(node);
        setFont(runs, MarkdownRunFont::italic);
        return runs;
    }
    case CMARK_NODE_CODE:
        return {textRun(u' ' + fromUtf8(cmark_node_get_literal(node)) + u' ', MarkdownRunFont::code, true)};
    case CMARK_NODE_LINK: {
        QList<MarkdownRun> runs = inlineText(node);
        const QUrl target = MarkdownRenderModel::linkTarget(fromUtf8(cmark_node_get_url(node)));
        for (MarkdownRun &run : runs)
            run.link = target;
        return runs;
    }
    case CMARK_NODE_IMAGE: {
        // Nothing is loaded: the image is named by its title or its address.
        QString name = fromUtf8(cmark_node_get_title(node));
        if (name.isEmpty())
            name = fromUtf8(cmark_node_get_url(node));
        return {textRun(u"[image: "_s + name + u']')};
    }
    case CMARK_NODE_SOFTBREAK:
        return {textRun(u" "_s)};
    case CMARK_NODE_LINEBREAK:
        return {textRun(u"\n"_s)};
    default:
        break;
    }
    if (hasTypeString(node, "strikethrough")) {
        QList<MarkdownRun> runs = inlineText(node);
        for (MarkdownRun &run : runs)
            run.struckThrough = true;
        return runs;
    }
    return {textRun(markdownSource(node))};
}

QList<MarkdownRun> inlineText(cmark_node *node)
{
    QList<MarkdownRun> runs;
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        for (MarkdownRun &run : inlineRun(child)) {
            // Neighbours of one style are one run.
            if (!runs.isEmpty()) {
                MarkdownRun &last = runs.last();
                if (last.font == run.font && last.codeColours == run.codeColours
                    && last.struckThrough == run.struckThrough && last.link == run.link) {
                    last.text += run.text;
                    continue;
                }
            }
            runs.append(std::move(run));
        }
    }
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

MarkdownBlock blockView(cmark_node *node);

MarkdownBlock listView(cmark_node *list)
{
    MarkdownBlock block = blockOf(MarkdownBlockKind::list);
    block.ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    qlonglong number = 0;
    for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
        MarkdownBlock entry = blockOf(MarkdownBlockKind::listItem);
        // Lists count from 1 whatever number the text starts at; task items show no check box.
        entry.marker = block.ordered ? localizedFormat(u"%lld."_s, {++number}) : localized(u"•"_s);
        for (cmark_node *child = cmark_node_first_child(item); child; child = cmark_node_next(child))
            entry.children.append(blockView(child));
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

MarkdownBlock blockView(cmark_node *node)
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
        return listView(node);
    case CMARK_NODE_THEMATIC_BREAK:
        return blockOf(MarkdownBlockKind::thematicBreak);
    case CMARK_NODE_BLOCK_QUOTE: {
        MarkdownBlock block = blockOf(MarkdownBlockKind::quote);
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            block.children.append(blockView(child));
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
    return a.kind == b.kind && a.level == b.level && a.marker == b.marker && a.ordered == b.ordered && a.runs == b.runs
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
        model.blocks.append(blockView(node));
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
