/*
 * Shows one file's text either as code rows or as rendered Markdown, with a loading page until
 * there is content. Files to be read go through load(), which waits for the bytes and then for
 * decoding on a worker, while ready text goes straight to apply(). Both paths end in apply(),
 * which stores the text, fills the rows and picks the page. A generation counter, raised for every
 * new file, lets a slow read notice that it has been overtaken.
 */
#include "Views/Diff/FileContentView.h"

#include "Services/FileTextDecoding.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ServiceAnswer.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Markdown/MarkdownTextView.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

const QString FileContentView::noRepositoryText = u"(no repo path)"_s;
const QString FileContentView::unreadableText = u"(binary or unreadable file)"_s;

namespace {

FileTextModel::Lines decodeLines(const QByteArray &bytes) { return FileTextModel::Lines::index(decodeFileText(bytes)); }

} // namespace

FileContentView::FileContentView(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)),
      m_loading(new TLoadingState(localized(u"Loading file..."_s), this)), m_rows(new FileRowsView(this))
{
    setObjectName(u"file-content"_s);
    m_loading->setObjectName(u"file-content.loading"_s);
    new ThemeObserver(this, [this] { update(); });
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_rows);
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

void FileContentView::setSource(std::optional<FileBytesReader> reader, const QString &filePath)
{
    const quint64 generation = ++m_generation;
    m_filePath = filePath;
    m_content.reset();
    // The Markdown view may still hold the last file's text; clearing this makes showContent()
    // fill it again before it is next shown.
    m_markdownCurrent = false;
    // The last file's rows go now: nothing of it may show under the new one.
    m_rows->setLines({}, SourceLanguage::unknown);
    m_stack->setCurrentWidget(m_loading);
    if (!reader) {
        apply(FileTextModel::Lines::index(noRepositoryText), true);
        return;
    }
    // The task is not kept: a QCoro coroutine starts at once and runs on without its handle. The
    // reader is moved into the coroutine, so it lives as long as the read.
    load(generation, std::move(*reader));
}

void FileContentView::setText(const QString &text, const QString &filePath)
{
    // A read still under way is of the file before.
    ++m_generation;
    m_filePath = filePath;
    m_markdownCurrent = false;
    apply(FileTextModel::Lines::index(text), false);
}

QCoro::Task<> FileContentView::load(quint64 generation, FileBytesReader reader)
{
    QPointer self(this);
    // Missing, a folder, unreadable, or not in the commit: the placeholder below.
    const ServiceAnswer<QByteArray> bytes = co_await answerOf(reader());
    // The widget can be deleted or given another file during any wait, so this check follows each
    // one. The pointer is tested first, because m_generation is itself a member of the widget.
    if (!self || generation != m_generation)
        co_return;
    std::optional<FileTextModel::Lines> lines;
    if (bytes.value)
        lines = (co_await answerOf(QtConcurrent::run(QThreadPool::globalInstance(), decodeLines, *bytes.value))).value;
    if (!self || generation != m_generation)
        co_return;
    // A failed read and a failed decoding both leave this empty and end in the same placeholder.
    if (lines)
        apply(std::move(*lines), false);
    else
        apply(FileTextModel::Lines::index(unreadableText), true);
}

void FileContentView::apply(FileTextModel::Lines lines, bool placeholder)
{
    // Taken before the lines are moved away below. QString shares its data, so this does not
    // duplicate the characters.
    m_content = lines.text;
    // A placeholder is no code of the file's language.
    m_rows->setLines(std::move(lines), placeholder ? SourceLanguage::unknown : sourceLanguage(m_filePath));
    showContent();
    Q_EMIT contentShown();
}

void FileContentView::setRenderMarkdown(bool render)
{
    if (render == m_renderMarkdown)
        return;
    m_renderMarkdown = render;
    // While loading there is nothing to show yet; the stored choice takes effect when apply()
    // calls showContent().
    if (m_content)
        showContent();
}

void FileContentView::showContent()
{
    if (!m_renderMarkdown) {
        m_stack->setCurrentWidget(m_rows);
        return;
    }
    if (!m_markdown) {
        m_markdownPage = new QWidget(this);
        m_markdownPage->setObjectName(u"file-content.markdown-page"_s);
        m_markdown = new MarkdownTextView(m_markdownPage);
        m_markdown->setObjectName(u"file-content.markdown"_s);
        auto *padding = new QVBoxLayout(m_markdownPage);
        padding->setContentsMargins(16, 16, 16, 16);
        padding->addWidget(m_markdown);
        m_stack->addWidget(m_markdownPage);
    }
    // Switching back and forth renders the Markdown once per content, not on every switch.
    if (!m_markdownCurrent) {
        m_markdown->setMarkdownText(*m_content);
        m_markdownCurrent = true;
    }
    m_stack->setCurrentWidget(m_markdownPage);
}
