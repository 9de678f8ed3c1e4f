#include "Views/Diff/DiffPane.h"

#include "Models/SourceLanguage.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/CodeDiffPane.h"
#include "Views/Diff/DiffLoadErrorView.h"
#include "Views/Diff/DiffPaneHeader.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/UntrackedFolderView.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

DiffPane::DiffPane(WorkspaceViewModel *workspace, DiffDetailViewModel *diffViewModel,
                   std::function<void()> onNeedsStatusRefresh, ThemeEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine),
      m_model(new DiffPaneModel(workspace, diffViewModel, std::move(onNeedsStatusRefresh), this)),
      m_header(new DiffPaneHeader(m_model, engine, this)), m_stack(new QStackedLayout),
      m_loading(new TLoadingState(localized(u"Loading diff..."_s), this)),
      m_noChanges(new QLabel(localized(u"No changes to show"_s), this)), m_error(new DiffLoadErrorView(engine, this)),
      m_untrackedFile(new FileRowsView(engine, this)), m_untrackedFolder(new UntrackedFolderView(engine, this)),
      m_codeDiff(new CodeDiffPane(engine, this))
{
    setObjectName(u"diff-pane"_s);
    m_loading->setObjectName(u"diff-pane.loading"_s);
    m_noChanges->setObjectName(u"diff-pane.no-changes"_s);
    m_noChanges->setAlignment(Qt::AlignCenter);
    m_noChanges->setFont(textStyleFont(TextStyle::body));
    m_untrackedFile->setObjectName(u"diff-pane.untracked-file"_s);
    m_untrackedFile->setShownAsAdded(true);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_noChanges);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_untrackedFile);
    m_stack->addWidget(m_untrackedFolder);
    m_stack->addWidget(m_codeDiff);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The divider is painted in this gap.
    column->addSpacing(1);
    column->addLayout(m_stack, 1);

    connect(m_error, &DiffLoadErrorView::retryClicked, m_model, &DiffPaneModel::retry);
    connect(m_codeDiff, &CodeDiffPane::forceLargeFileRequested, m_model, &DiffPaneModel::showLargeFileAnyway);
    for (auto signal : {&DiffPaneModel::loadResultChanged, &DiffPaneModel::codeDiffModeChanged,
                        &DiffPaneModel::renderMarkdownChanged, &DiffPaneModel::forceLargeFileChanged})
        connect(m_model, signal, this, &DiffPane::refreshContent);

    new ThemeObserver(this, engine, [this] { applyColors(); });
    applyColors();
    refreshContent();
}

DiffPane::~DiffPane() = default;

QWidget *DiffPane::currentContent() const { return m_stack->currentWidget(); }

void DiffPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->activate();
}

void DiffPane::refreshContent()
{
    const std::optional<FileChange> &file = m_model->workspace()->selectedDiffFile();
    switch (m_model->content()) {
    case DiffPaneModel::Content::untrackedFolder:
        if (m_untrackedFolder->entries() != m_model->directoryEntries())
            m_untrackedFolder->setEntries(m_model->directoryEntries());
        m_stack->setCurrentWidget(m_untrackedFolder);
        return;
    case DiffPaneModel::Content::untrackedFile: {
        const QString &text = *m_model->untrackedContent();
        const SourceLanguage language = sourceLanguage(file ? file->path : QString());
        if (text != m_untrackedFile->textModel()->text() || m_untrackedFile->textModel()->rowCount() == 0 ||
            language != m_untrackedFile->textModel()->language())
            m_untrackedFile->setLines(FileTextModel::Lines::index(text), language);
        m_stack->setCurrentWidget(m_untrackedFile);
        return;
    }
    case DiffPaneModel::Content::diff: {
        CodeDiffPane::Inputs inputs;
        inputs.fileDiff = *m_model->shownFile();
        if (const auto &repo = m_model->diffViewModel()->repo())
            inputs.repoPath = repo->path;
        inputs.mode = m_model->codeDiffMode();
        inputs.inspection = m_model->fileInspection();
        inputs.forceLargeFile = m_model->forceLargeFile();
        inputs.renderMarkdown = m_model->renderMarkdown();
        inputs.sourceCommit = m_model->loadedCommit();
        m_codeDiff->setBlobReader(m_model->blobReader());
        m_codeDiff->setInputs(std::move(inputs));
        m_stack->setCurrentWidget(m_codeDiff);
        return;
    }
    case DiffPaneModel::Content::error:
        m_error->setErrorText(m_model->diffLoadError().value_or(QString()));
        m_stack->setCurrentWidget(m_error);
        return;
    case DiffPaneModel::Content::noChanges:
        m_stack->setCurrentWidget(m_noChanges);
        return;
    case DiffPaneModel::Content::loading:
        m_stack->setCurrentWidget(m_loading);
        return;
    }
}

void DiffPane::applyColors()
{
    QPalette colours = m_noChanges->palette();
    colours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    m_noChanges->setPalette(colours);
    update();
}

void DiffPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ThemeTokens &tokens = ThemePainting::tokensFor(m_engine, this);
    painter.fillRect(event->rect(), tokens.window);
    painter.fillRect(QRect(0, m_header->geometry().bottom() + 1, width(), 1), tokens.stroke);
}
