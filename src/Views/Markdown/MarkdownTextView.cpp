#include "Views/Markdown/MarkdownTextView.h"

#include "Views/Markdown/MarkdownDocumentBuilder.h"

#include <QtCore/QEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QTextCursor>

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

void MarkdownTextView::setMarkdownText(const QString &markdown)
{
    if (markdown == m_markdown && !m_model.blocks.isEmpty())
        return;
    m_markdown = markdown;
    m_model = MarkdownRenderModel::parse(markdown);
    rebuild();
}

void MarkdownTextView::setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

void MarkdownTextView::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        rebuild();
}

void MarkdownTextView::rebuild()
{
    MarkdownDocumentBuilder(palette()).build(*document(), m_model);
    // A new layout is read from its start. Building moves the view's cursor along with the text
    // inserted before it, and the view would scroll to wherever that left it.
    setTextCursor(QTextCursor(document()));
}
