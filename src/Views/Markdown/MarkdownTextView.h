#pragma once

#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtWidgets/QTextBrowser>

#include <functional>

// A Markdown text shown rendered: headings, paragraphs, code blocks, lists, quotes, tables,
// inline styles and links. The text is selectable and copyable. A click on a link opens it
// through the link opener, and only web and mail addresses are links at all.
class MarkdownTextView : public QTextBrowser
{
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit MarkdownTextView(QWidget *parent = nullptr);

    // Parsed once here; a change of palette or font only lays the parsed text out again.
    void setMarkdownText(const QString &markdown);
    const QString &markdownText() const { return m_markdown; }
    const MarkdownRenderModel &renderModel() const { return m_model; }

    // The desktop's URL handler unless replaced.
    void setLinkOpener(LinkOpener opener);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QString m_markdown;
    MarkdownRenderModel m_model;
    LinkOpener m_opener;
};
