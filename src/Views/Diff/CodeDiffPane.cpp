/*
 * Shows one file of a diff as hunks, whole content, images or a notice. setInputs stores the
 * inputs, lets CodeDiffRouting choose the kind of content and brings the matching view to the
 * front of a stack. The views for whole files and images are made on first use and then kept.
 * Their bytes come through readers built from the inputs, for the new side by fileReader and the
 * old side by oldFileReader; m_loaded remembers what was last requested so that unchanged inputs
 * do not read it again.
 */
#include "Views/Diff/CodeDiffPane.h"

#include "Models/SourceLanguage.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/FileContentView.h"
#include "Views/Diff/ImageComparisonView.h"
#include "Views/Diff/ImageFileView.h"
#include "Views/Diff/PreviewNotice.h"

#include <QtCore/QException>
#include <QtCore/QLocale>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

namespace {

const QString binaryLabel = u"binary"_s;

// The platform's warning orange.
const QColor warningOrange(0xFF, 0x95, 0x00);

// The hunk list already shows this file: a new mode or new actions keep its rows and tokens.
bool sameHunks(const FileDiff &a, const FileDiff &b)
{
    // Compares ids, paths and counts, not the text of the lines, so a diff with new content has to
    // differ in one of these to be shown.
    if (a.id != b.id || a.oldPath != b.oldPath || a.newPath != b.newPath || a.hunks.size() != b.hunks.size())
        return false;
    for (qsizetype i = 0; i < a.hunks.size(); ++i) {
        if (a.hunks[i].id != b.hunks[i].id || a.hunks[i].lines.size() != b.hunks[i].lines.size())
            return false;
    }
    return true;
}

// Thrown by the reader that objectReader returns when no blob reader is set. Overriding raise and
// clone keeps the concrete type when Qt passes the exception on.
class NoBlobReader : public QException
{
public:
    void raise() const override { throw *this; }
    NoBlobReader *clone() const override { return new NoBlobReader(*this); }
};

} // namespace

CodeDiffPane::CodeDiffPane(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_hunks(new HunkListView(this)),
      m_largeNotice(new PreviewNotice(u"exclamationmark.triangle"_s, localized(u"File too large to display"_s), this)),
      m_unsupportedNotice(
          new PreviewNotice(u"doc.questionmark"_s, localized(u"Preview not supported"_s), this))
{
    setObjectName(u"code-diff"_s);
    m_largeNotice->setObjectName(u"code-diff.large-file"_s);
    m_largeNotice->setSymbolColor(warningOrange);
    TButton *showAnyway = m_largeNotice->addButton(localized(u"Show Anyway"_s),
                                                   localized(u"Load and display this large file"_s));
    connect(showAnyway, &QPushButton::clicked, this, &CodeDiffPane::forceLargeFileRequested);
    m_unsupportedNotice->setObjectName(u"code-diff.unsupported"_s);

    new ThemeObserver(this, [this] { update(); });
    m_stack->addWidget(m_hunks);
    m_stack->addWidget(m_largeNotice);
    m_stack->addWidget(m_unsupportedNotice);
    // Routes the default inputs so that content and visible view are set before the first
    // setInputs.
    m_content = CodeDiffRouting::content(m_inputs.mode, m_inputs.fileDiff, m_inputs.inspection,
                                         m_inputs.forceLargeFile);
    showHunks(HunkLayout::unified);
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

CodeDiffPane::~CodeDiffPane() = default;

// Set this before setInputs: it is picked up when a reader is built, and content already requested
// is not read again because of it.
void CodeDiffPane::setBlobReader(BlobDataReader reader) { m_blobReader = std::move(reader); }

QWidget *CodeDiffPane::currentView() const { return m_stack->currentWidget(); }

QString CodeDiffPane::largeFileDetail(const FileMetadata &metadata)
{
    // The unsigned size is capped before the cast, so a huge value cannot turn negative. SI units
    // count in thousands: 1,500,000 bytes with 200 lines reads "1.5 MB — 200 lines" in an English
    // locale.
    const QString size = QLocale().formattedDataSize(qint64(qMin<quint64>(metadata.size, quint64(LLONG_MAX))), 1,
                                                     QLocale::DataSizeSIFormat);
    // Not translated: the lines part reads the same as the size beside it.
    const QString lines = metadata.lineCount ? QString::number(*metadata.lineCount) + u" lines"_s
                                             : u"unknown line count"_s;
    return size + u" \u2014 "_s + lines;
}

QString CodeDiffPane::displayLimitText()
{
    const QString limit = QLocale().formattedDataSize(qint64(CodeDiffRouting::displayLimitBytes), 0,
                                                      QLocale::DataSizeSIFormat);
    return localizedFormat(u"Files over %@ cannot be displayed"_s, {limit});
}

void CodeDiffPane::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    m_content = CodeDiffRouting::content(m_inputs.mode, m_inputs.fileDiff, m_inputs.inspection,
                                         m_inputs.forceLargeFile);
    using Kind = CodeDiffContent::Kind;
    const QString path = CodeDiffRouting::displayPath(m_inputs.fileDiff);
    // Everything that decides which bytes are read. Switching renderMarkdown leaves the key equal,
    // so the view only renders anew; moving from the index to a commit changes it and reads again.
    const LoadKey key{m_content.kind, m_inputs.fileDiff.id,     path,
                      m_inputs.repoPath, m_inputs.sourceCommit, m_inputs.fromIndex};
    const bool loaded = m_loaded == key;
    // Going to hunks or a notice forgets the loaded content, so coming back reads the file again,
    // which may have changed on disk meanwhile.
    if (m_content.kind != Kind::wholeFile && m_content.kind != Kind::image)
        m_loaded.reset();

    switch (m_content.kind) {
    case Kind::unifiedHunks:
        showHunks(HunkLayout::unified);
        break;
    case Kind::splitHunks:
        showHunks(HunkLayout::split);
        break;
    case Kind::largeFileNotice: {
        // Beyond the display limit there is nothing to show anyway: the notice says why instead.
        const bool beyondLimit = CodeDiffRouting::isBeyondDisplayLimit(m_inputs.inspection);
        // Without an inspection there are no figures to give, and the detail stays empty.
        QString detail = m_inputs.inspection ? largeFileDetail(m_inputs.inspection->metadata) : QString();
        if (beyondLimit)
            detail += u'\n' + displayLimitText();
        m_largeNotice->setDetail(detail);
        m_largeNotice->button()->setVisible(!beyondLimit);
        m_stack->setCurrentWidget(m_largeNotice);
        break;
    }
    case Kind::unsupportedNotice:
        // Content that is not text is named for what it is, not for the type its name suggests.
        if (m_content.label == binaryLabel) {
            m_unsupportedNotice->setTitle(localized(u"Binary file"_s));
            m_unsupportedNotice->setDetail(localized(u"Its content is not text and cannot be displayed"_s));
        } else {
            m_unsupportedNotice->setTitle(localized(u"Preview not supported"_s));
            m_unsupportedNotice->setDetail(localizedFormat(u".%@ files cannot be displayed"_s, {m_content.label}));
        }
        m_stack->setCurrentWidget(m_unsupportedNotice);
        break;
    case Kind::wholeFile:
        if (!m_fileView) {
            m_fileView = new FileContentView(this);
            m_stack->addWidget(m_fileView);
        }
        // Set on every call, outside the check below, because the key does not cover it.
        m_fileView->setRenderMarkdown(m_inputs.renderMarkdown);
        if (!loaded) {
            m_fileView->setSource(fileReader(), path);
            m_loaded = key;
        }
        m_stack->setCurrentWidget(m_fileView);
        break;
    case Kind::image:
        if (!m_images) {
            m_images = new ImageComparisonView(this);
            m_stack->addWidget(m_images);
        }
        if (!loaded) {
            using Source = ImageComparisonView::Source;
            const DiffStatus status = m_inputs.fileDiff.status;
            std::optional<Source> before;
            std::optional<Source> after;
            // An added file has no old side and a deleted one no new side; any other status gets
            // both. A side left out is distinct from a side whose Source holds no reader, which is
            // what a missing repoPath gives.
            if (status != DiffStatus::added)
                before = Source{oldFileReader()};
            if (status != DiffStatus::deleted)
                after = Source{fileReader()};
            m_images->setSources(std::move(before), std::move(after));
            m_loaded = key;
        }
        m_stack->setCurrentWidget(m_images);
        break;
    }
}

void CodeDiffPane::showHunks(HunkLayout layout)
{
    // An empty model is always filled, since its default file can compare equal to the inputs
    // although nothing was set yet.
    if (!sameHunks(m_hunks->rowModel()->file(), m_inputs.fileDiff) || m_hunks->rowModel()->rowCount() == 0)
        m_hunks->setFile(m_inputs.fileDiff, sourceLanguage(CodeDiffRouting::displayPath(m_inputs.fileDiff)));
    m_hunks->setHunkLayout(layout);
    // Passed on every time: the callbacks can change while the file stays the same, and sameHunks
    // does not look at them.
    m_hunks->setHunkActions(m_inputs.onStageHunk, m_inputs.onUnstageHunk, m_inputs.onDiscardHunk);
    m_stack->setCurrentWidget(m_hunks);
}

// Null until an image has been shown for the first time; after that the view remains available
// while other content is in front.
ImageFileView *CodeDiffPane::imageView() const { return m_images ? m_images->afterView() : nullptr; }

ImageFileView *CodeDiffPane::oldImageView() const { return m_images ? m_images->beforeView() : nullptr; }

FileBytesReader CodeDiffPane::objectReader(const QString &object) const
{
    if (!m_blobReader) {
        // Another version cannot be read here; the working tree would show the wrong one.
        return FileBytesReader([]() -> QFuture<QByteArray> { throw NoBlobReader(); });
    }
    return FileBytes::fromObject(m_blobReader, object);
}

std::optional<FileBytesReader> CodeDiffPane::oldFileReader() const
{
    if (!m_inputs.repoPath)
        return std::nullopt;
    const FileDiff &file = m_inputs.fileDiff;
    // A renamed file is looked up under its old name on this side.
    const QString path = file.oldPath.isEmpty() ? file.newPath : file.oldPath;
    // Before a commit: its first parent; before the index: HEAD; before the working tree: the
    // index.
    if (m_inputs.sourceCommit)
        return objectReader(*m_inputs.sourceCommit + u"^:"_s + path);
    if (m_inputs.fromIndex)
        return objectReader(u"HEAD:"_s + path);
    return objectReader(u":0:"_s + path);
}

std::optional<FileBytesReader> CodeDiffPane::fileReader() const
{
    if (!m_inputs.repoPath)
        return std::nullopt;
    const QString path = CodeDiffRouting::displayPath(m_inputs.fileDiff);
    // The counterpart of oldFileReader, one step later: the file on disk, the index entry, or the
    // blob of the commit. The index entry is thus the new side when fromIndex is set and the old
    // side when comparing with the working tree.
    if (!m_inputs.sourceCommit && !m_inputs.fromIndex)
        return FileBytes::fromWorkingTree(CodeDiffRouting::fullPath(*m_inputs.repoPath, path));
    if (!m_inputs.sourceCommit)
        return objectReader(u":0:"_s + path);
    return objectReader(CodeDiffRouting::blobObject(*m_inputs.sourceCommit, m_inputs.fileDiff));
}
