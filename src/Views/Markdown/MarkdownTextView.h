#pragma once

#include "Views/Markdown/MarkdownRenderModel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QBrush>
#include <QtWidgets/QTextBrowser>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTextFrame;

// A Markdown text shown rendered: headings, paragraphs, code blocks, lists, quotes, tables,
// inline styles and links. The text is selectable and copyable. A click on a link opens it
// through the link opener, and only web and mail addresses are links at all.
//
// The text is parsed and laid into its document on a worker thread (a crafted text can take
// cmark-gfm and the layout seconds), and the document is shown once it is complete; until then
// the previous one stays.
class MarkdownTextView : public QTextBrowser
{
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit MarkdownTextView(QWidget *parent = nullptr);
    ~MarkdownTextView() override;

    // Parsed once here; a change of palette or font only lays the parsed text out again.
    void setMarkdownText(const QString &markdown);
    const QString &markdownText() const { return m_markdown; }
    // The model of the document shown.
    const MarkdownRenderModel &renderModel() const { return m_model; }
    // A text or a new palette is being laid out; the document shown is the one before.
    bool isBuilding() const { return m_building; }

    // The desktop's URL handler unless replaced.
    void setLinkOpener(LinkOpener opener);

    // The quotes of the document shown, each with the bar painted at its left: its rectangle
    // in the document and the bar's brush.
    struct QuoteBar
    {
        QRectF rect;
        QBrush brush;
    };
    QList<QuoteBar> quoteBars() const;

Q_SIGNALS:
    // The document of the latest text and palette is shown.
    void documentShown();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QCoro::Task<> build(quint64 generation, QString markdown, std::optional<MarkdownRenderModel> parsed);

    QString m_markdown;
    MarkdownRenderModel m_model;
    // Whether m_model is the parse of m_markdown (a palette change then lays it out again).
    bool m_parsed = false;
    bool m_building = false;
    // The newest build; a worker that finds its own number outdated stops early.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    LinkOpener m_opener;
    // The quote frames of m_quotesOf, found when it is first painted.
    QPointer<QTextDocument> m_quotesOf;
    QList<QTextFrame *> m_quotes;
};
