#pragma once

#include "Views/Diff/FileBytesReader.h"
#include "Views/Diff/FileTextModel.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <optional>

class FileRowsView;
class MarkdownTextView;
class QStackedLayout;
class TLoadingState;

// A whole file: its lines numbered and highlighted, or rendered as Markdown. The file is read,
// decoded and split into lines on workers; only the result is applied here, and only when no
// newer file was set meanwhile.
class FileContentView : public QWidget
{
    Q_OBJECT

public:
    // Shown as a file of one line; not translated, as a file's text is not.
    static const QString noRepositoryText;
    static const QString unreadableText;

    explicit FileContentView(QWidget *parent = nullptr);

    // Starts afresh with this file: "Loading file..." until it is read. No reader means there is
    // no repository to read from. The path gives the language.
    void setSource(std::optional<FileBytesReader> reader, const QString &filePath);
    // Starts afresh with a text already read (an untracked file's): shown at once.
    void setText(const QString &text, const QString &filePath);
    const QString &filePath() const { return m_filePath; }
    // Shows the same text the other way, without reading it again.
    void setRenderMarkdown(bool render);
    bool renderMarkdown() const { return m_renderMarkdown; }

    bool isLoading() const { return !m_content.has_value(); }
    // The file's text or a placeholder; none while loading.
    const std::optional<QString> &fileContent() const { return m_content; }

    FileRowsView *rowsView() const { return m_rows; }
    // Made the first time Markdown is shown.
    MarkdownTextView *markdownView() const { return m_markdown; }

Q_SIGNALS:
    // The file's text or a placeholder is shown.
    void contentShown();

private:
    QCoro::Task<> load(quint64 generation, FileBytesReader reader);
    void apply(FileTextModel::Lines lines, bool placeholder);
    void showContent();

    QStackedLayout *m_stack;
    TLoadingState *m_loading;
    FileRowsView *m_rows;
    QWidget *m_markdownPage = nullptr;
    MarkdownTextView *m_markdown = nullptr;
    QString m_filePath;
    bool m_renderMarkdown = false;
    // The Markdown view holds the current content.
    bool m_markdownCurrent = false;
    std::optional<QString> m_content;
    quint64 m_generation = 0;
};
