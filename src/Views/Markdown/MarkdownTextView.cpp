#include "Views/Markdown/MarkdownTextView.h"

#include "ViewModels/ServiceAnswer.h"
#include "Views/Markdown/MarkdownDocumentBuilder.h"
#include "Views/Markdown/MarkdownFormats.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

// A document built on a worker and handed to the GUI thread. The view takes it; one nobody took
// (the view was closed, or a newer text won) is deleted on the GUI thread by whoever drops the
// last reference, on whichever thread that is.
struct DocumentHandoff
{
    explicit DocumentHandoff(QTextDocument *built) : document(built) {}
    DocumentHandoff(const DocumentHandoff &) = delete;
    DocumentHandoff &operator=(const DocumentHandoff &) = delete;
    ~DocumentHandoff()
    {
        if (!taken.load())
            document->deleteLater();
    }

    QTextDocument *document;
    std::atomic<bool> taken{false};
};

struct BuiltDocument
{
    MarkdownRenderModel model;
    std::shared_ptr<DocumentHandoff> handoff;
};

std::optional<BuiltDocument> buildDocument(const QString &markdown, std::optional<MarkdownRenderModel> parsed,
                                           const QPalette &palette, QThread *guiThread, quint64 generation,
                                           const std::shared_ptr<std::atomic<quint64>> &newest)
{
    // A newer text or palette came while this one waited or parsed: its work is wasted.
    if (newest->load() != generation)
        return std::nullopt;
    BuiltDocument built;
    built.model = parsed ? std::move(*parsed) : MarkdownRenderModel::parse(markdown);
    if (newest->load() != generation)
        return std::nullopt;
    auto *document = new QTextDocument;
    MarkdownDocumentBuilder(palette).build(*document, built.model);
    document->moveToThread(guiThread);
    built.handoff = std::make_shared<DocumentHandoff>(document);
    return built;
}

// The frames of the document's quotes, in the text's order (a quote before those inside it).
QList<QTextFrame *> quoteFrames(const QTextDocument &document)
{
    QList<QTextFrame *> quotes;
    QList<QTextFrame *> pending = document.rootFrame()->childFrames();
    std::reverse(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        QTextFrame *frame = pending.takeLast();
        if (frame->frameFormat().hasProperty(MarkdownFormats::quoteBarProperty))
            quotes.append(frame);
        const QList<QTextFrame *> inner = frame->childFrames();
        for (auto it = inner.crbegin(); it != inner.crend(); ++it)
            pending.append(*it);
    }
    return quotes;
}

// The top of the quote's text: the layout reaches no further down for it than that.
qreal quoteTop(QAbstractTextDocumentLayout &layout, const QTextFrame &quote)
{
    return layout.blockBoundingRect(quote.firstCursorPosition().block()).top();
}

// The bottom of the quote's text. A quote that ends in a frame (a nested quote, a code block)
// ends in the empty block after it, which takes no height but is reported a line tall: it starts
// where that frame ends.
qreal quoteBottom(QAbstractTextDocumentLayout &layout, const QTextFrame &quote)
{
    const QTextBlock last = quote.lastCursorPosition().block();
    const QRectF rect = layout.blockBoundingRect(last);
    return MarkdownFormats::isSpacer(last.blockFormat()) ? rect.top() : rect.bottom();
}

// From the top of the quote's first block to the bottom of its last one. Read from the blocks,
// not the frame's rectangle: that would have the whole document laid out first.
MarkdownTextView::QuoteBar quoteBar(QAbstractTextDocumentLayout &layout, const QTextFrame &quote)
{
    const QTextFrameFormat format = quote.frameFormat();
    const qreal top = quoteTop(layout, quote);
    const qreal bottom = quoteBottom(layout, quote);
    const qreal left = format.doubleProperty(MarkdownFormats::quoteBarLeftProperty);
    return {QRectF(left, top, MarkdownFormats::quoteBarWidth, bottom - top),
            format.property(MarkdownFormats::quoteBarProperty).value<QBrush>()};
}

} // namespace

MarkdownTextView::MarkdownTextView(QWidget *parent)
    : QTextBrowser(parent), m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("diff.markdown"));
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Only addresses the text was allowed to link to ever reach the opener.
        const QUrl target = MarkdownRenderModel::linkTarget(url.toString(QUrl::FullyEncoded));
        if (!target.isEmpty() && m_opener)
            m_opener(target);
    });
    rebuild();
}

MarkdownTextView::~MarkdownTextView()
{
    // A build still running stops at its next check.
    ++*m_generation;
}

void MarkdownTextView::setMarkdownText(const QString &markdown)
{
    if (markdown == m_markdown && m_parsed)
        return;
    m_markdown = markdown;
    m_parsed = false;
    rebuild();
}

void MarkdownTextView::setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

void MarkdownTextView::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        rebuild();
}

QList<MarkdownTextView::QuoteBar> MarkdownTextView::quoteBars() const
{
    QList<QuoteBar> bars;
    for (QTextFrame *frame : quoteFrames(*document()))
        bars.append(quoteBar(*document()->documentLayout(), *frame));
    return bars;
}

void MarkdownTextView::paintEvent(QPaintEvent *event)
{
    QTextBrowser::paintEvent(event);
    // A shown document never changes: its quotes are looked for once.
    if (m_quotesOf != document()) {
        m_quotesOf = document();
        m_quotes = quoteFrames(*document());
    }
    if (m_quotes.isEmpty())
        return;
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRectF exposed = painter.transform().inverted().mapRect(QRectF(event->rect()));
    QAbstractTextDocumentLayout &layout = *document()->documentLayout();
    for (const QTextFrame *frame : std::as_const(m_quotes)) {
        // In the text's order: the first quote that starts below the exposed part ends the walk.
        if (quoteTop(layout, *frame) > exposed.bottom())
            break;
        const QuoteBar bar = quoteBar(layout, *frame);
        if (bar.rect.intersects(exposed))
            painter.fillRect(bar.rect, bar.brush);
    }
}

void MarkdownTextView::rebuild()
{
    const quint64 generation = ++*m_generation;
    m_building = true;
    build(generation, m_markdown, m_parsed ? std::optional(m_model) : std::nullopt);
}

QCoro::Task<> MarkdownTextView::build(quint64 generation, QString markdown, std::optional<MarkdownRenderModel> parsed)
{
    QPointer self(this);
    const ServiceAnswer<std::optional<BuiltDocument>> answer = co_await answerOf(
        QtConcurrent::run(QThreadPool::globalInstance(), buildDocument, std::move(markdown), std::move(parsed),
                          palette(), thread(), generation, m_generation));
    // Gone, or a newer text or palette is being built.
    if (!self || generation != m_generation->load() || !answer.value || !*answer.value)
        co_return;
    BuiltDocument built = **answer.value;
    QTextDocument *document = built.handoff->document;
    built.handoff->taken = true;
    // The view owns it from here; setDocument deletes the one it showed before, its child too.
    document->setParent(this);
    setDocument(document);
    m_model = std::move(built.model);
    m_parsed = true;
    m_building = false;
    // A new layout is read from its start.
    setTextCursor(QTextCursor(document));
    Q_EMIT documentShown();
}
