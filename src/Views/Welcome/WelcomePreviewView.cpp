/*
 * Shows a repository's header, README, branches and recent commits in one scrolling page, fed by a
 * WelcomePreviewModel that the view owns. Showing the view loads the model, and the model's change
 * signals each rebuild one section through its show method. A theme change sets the palette, and
 * the resulting PaletteChange event runs applyColors(), which also rebuilds both lists. Relative
 * dates live on a timer: after each refresh scheduleDateRefresh() works out the next wait, and
 * hiding the view stops it.
 */
#include "Views/Welcome/WelcomePreviewView.h"

#include "Models/LastPathComponent.h"
#include "Services/LocalizationManager.h"
#include "Services/RelativeDateFormatter.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Markdown/MarkdownTextView.h"
#include "Views/Welcome/BranchChip.h"
#include "Views/Welcome/FlowLayout.h"
#include "Views/Welcome/PreviewCommitRow.h"

#include <QtCore/QEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QShowEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using ThemePainting::setTextColor;

namespace {

// Plain text matters because some labels show repository data such as paths and branch names,
// which must not be read as rich text.
QLabel *plainLabel(const QString &text, TextStyle style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style));
    return label;
}

// The returned layout already belongs to the column, so the caller just fills it. Sections appear
// in the order of these calls.
QVBoxLayout *section(QVBoxLayout *column, int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    column->addLayout(layout);
    return layout;
}

} // namespace

// The model is a child of the view and is deleted with it. The clock gives UTC time until
// setClock() replaces it.
WelcomePreviewView::WelcomePreviewView(AppViewModel &app, const QString &repoPath, QWidget *parent)
    : QScrollArea(parent), m_model(new WelcomePreviewModel(app, repoPath, this)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    setObjectName(u"WelcomePreviewView"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Window);
    connect(&m_dateTimer, &QTimer::timeout, this, &WelcomePreviewView::refreshDates);

    m_content = new QWidget;
    m_content->setObjectName(u"preview.content"_s);
    m_content->setBackgroundRole(QPalette::Window);
    m_content->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);

    // The lines are collected in m_dividers because their colour comes later, from applyColors(),
    // and must follow palette changes.
    const auto divider = [&] {
        auto *line = new QWidget(m_content);
        line->setObjectName(u"preview.divider"_s);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        line->setBackgroundRole(QPalette::Window);
        m_dividers.append(line);
        column->addWidget(line);
    };
    const auto heading = [&](const QString &text, const QString &name) {
        QLabel *label = plainLabel(text, TextStyle::headline, name, m_content);
        m_headings.append(label);
        return label;
    };

    // Header: the folder, the name, the path and the branch, and Open.
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    m_folder = new TSymbol(u"folder.fill"_s, 36, m_content);
    header->addWidget(m_folder, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_name = plainLabel(QString(), TextStyle::title1, u"preview.name"_s, m_content);
    QFont nameFont = m_name->font();
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    titles->addWidget(m_name);
    m_path = plainLabel(repoPath, TextStyle::caption, u"preview.path"_s, m_content);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(m_path);
    m_branchRow = new QWidget(m_content);
    m_branchRow->setObjectName(u"preview.branch"_s);
    auto *branchLine = new QHBoxLayout(m_branchRow);
    branchLine->setContentsMargins(0, 0, 0, 0);
    branchLine->setSpacing(4);
    m_branchSymbol = new TSymbol(u"arrow.triangle.branch"_s, qRound(textStyleMetrics(TextStyle::subheadline).size),
                                 m_branchRow);
    branchLine->addWidget(m_branchSymbol, 0, Qt::AlignVCenter);
    m_branchName = plainLabel(QString(), TextStyle::subheadline, u"preview.branch.name"_s, m_branchRow);
    branchLine->addWidget(m_branchName, 0, Qt::AlignVCenter);
    branchLine->addStretch(1);
    titles->addWidget(m_branchRow);
    header->addLayout(titles, 1);
    m_open = new QPushButton(localized(u"Open"_s), m_content);
    m_open->setObjectName(u"preview.open"_s);
    m_open->setMinimumSize(80, 32);
    QFont openFont = m_open->font();
    openFont.setPointSizeF(openFont.pointSizeF() + 1);
    m_open->setFont(openFont);
    m_open->setAutoDefault(false);
    header->addWidget(m_open, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_open, &QPushButton::clicked, m_model, &WelcomePreviewModel::open);
    divider();

    // README.
    QVBoxLayout *readme = section(column, 8);
    auto *readmeTitle = new QHBoxLayout;
    readmeTitle->setSpacing(6);
    m_readmeSymbol = new TSymbol(u"doc.text"_s, qRound(textStyleMetrics(TextStyle::headline).size), m_content);
    readmeTitle->addWidget(m_readmeSymbol, 0, Qt::AlignVCenter);
    readmeTitle->addWidget(heading(localized(u"README.md"_s), u"preview.readme.title"_s), 0, Qt::AlignVCenter);
    readmeTitle->addStretch(1);
    readme->addLayout(readmeTitle);
    m_readme = new MarkdownTextView(m_content);
    m_readme->setObjectName(u"preview.readme"_s);
    m_readme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_readme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_readme->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // On the page's own background, not the text field's.
    m_readme->viewport()->setAutoFillBackground(false);
    // The page scrolls, not the README: the view is as tall as its text at its width. Each text
    // comes in a document of its own.
    const auto fitHeight = [view = m_readme](const QSizeF &size) {
        // Rounded up so that the last line is not cut, plus the frame above and below: a document
        // 312.4 high in a frame of 1 gives 313 + 2 = 315.
        view->setFixedHeight(int(std::ceil(size.height())) + 2 * view->frameWidth());
    };
    // A new document brings a new layout, so the size signal is connected again for each one. The
    // direct call covers a document that is already laid out and may send no further size change.
    connect(m_readme, &MarkdownTextView::documentShown, m_readme, [view = m_readme, fitHeight] {
        QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, view, fitHeight);
        fitHeight(layout->documentSize());
    });
    readme->addWidget(m_readme);
    m_readmeNote = plainLabel(localizedFormat(u"Only the first %d lines are shown."_s, {int(readmeLineLimit)}),
                              TextStyle::caption, u"preview.readme.note"_s, m_content);
    m_readmeNote->setContentsMargins(0, 4, 0, 0);
    readme->addWidget(m_readmeNote);
    m_noReadme = plainLabel(localized(u"No README.md found"_s), TextStyle::subheadline, u"preview.readme.none"_s,
                            m_content);
    readme->addWidget(m_noReadme);
    divider();

    // Branches.
    QVBoxLayout *branches = section(column, 8);
    branches->addWidget(heading(localized(u"Branches"_s), u"preview.branches.title"_s));
    m_branchesSpinner = new TSpinner(m_content);
    m_branchesSpinner->setObjectName(u"preview.branches.spinner"_s);
    branches->addWidget(m_branchesSpinner);
    m_noBranches = plainLabel(localized(u"No branches found"_s), TextStyle::subheadline, u"preview.branches.none"_s,
                              m_content);
    // This label also carries the failure text from showBranches(), which can be longer than one
    // line.
    m_noBranches->setWordWrap(true);
    branches->addWidget(m_noBranches);
    m_chipBox = new QWidget(m_content);
    m_chipBox->setObjectName(u"preview.branches.chips"_s);
    m_chipLayout = new FlowLayout(6, m_chipBox);
    branches->addWidget(m_chipBox);
    divider();

    // Recent commits.
    QVBoxLayout *commits = section(column, 8);
    commits->addWidget(heading(localized(u"Recent Commits"_s), u"preview.commits.title"_s));
    m_commitsSpinner = new TSpinner(m_content);
    m_commitsSpinner->setObjectName(u"preview.commits.spinner"_s);
    commits->addWidget(m_commitsSpinner);
    m_noCommits = plainLabel(localized(u"No commits yet"_s), TextStyle::subheadline, u"preview.commits.none"_s,
                             m_content);
    m_noCommits->setWordWrap(true);
    commits->addWidget(m_noCommits);
    m_commitBox = new QWidget(m_content);
    m_commitBox->setObjectName(u"preview.commits"_s);
    m_commitLayout = new QVBoxLayout(m_commitBox);
    m_commitLayout->setContentsMargins(0, 0, 0, 0);
    m_commitLayout->setSpacing(8);
    commits->addWidget(m_commitBox);
    column->addStretch(1);

    // The scroll area takes ownership of the content here. The layout is already installed, which
    // QScrollArea needs in order to size the widget properly.
    setWidget(m_content);
    // The first fill uses the model's state before any load, so the lists normally start with
    // their spinners. The signals are connected further down, once the children exist.
    showHeader();
    showReadme();
    showBranches();
    showCommits();
    // From here on changeEvent() may call applyColors(), which uses nearly all child pointers
    // without checking them. Set it no earlier than the last child is created.
    m_built = true;
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    // Setting a palette equal to the current one sends no PaletteChange, so the children get their
    // first colours by a direct call.
    applyColors();

    connect(m_model, &WelcomePreviewModel::repoEntryChanged, this, &WelcomePreviewView::showHeader);
    connect(m_model, &WelcomePreviewModel::readmeChanged, this, &WelcomePreviewView::showReadme);
    connect(m_model, &WelcomePreviewModel::branchesChanged, this, &WelcomePreviewView::showBranches);
    connect(m_model, &WelcomePreviewModel::recentCommitsChanged, this, &WelcomePreviewView::showCommits);
    connect(m_model, &WelcomePreviewModel::loaded, this, &WelcomePreviewView::loaded);
}

WelcomePreviewView::~WelcomePreviewView() = default;

// An unchanged path returns early and does not reload. For a new one the model is switched first,
// since both load() and showHeader() work from the path it holds.
void WelcomePreviewView::setRepoPath(const QString &path)
{
    if (path == m_model->repoPath())
        return;
    m_model->setRepoPath(path);
    m_path->setText(path);
    // A hidden view loads when it is next shown.
    if (isVisible())
        m_model->load();
    else
        showHeader();
}

// The new clock is called at once, so it must be callable. The existing rows get new dates and the
// timer is planned again by the new time.
void WelcomePreviewView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refreshDates();
}

void WelcomePreviewView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Restoring a minimised window sends a spontaneous event and must not load again. A show from
    // within the program does load, including a return to the same repository.
    if (event->spontaneous())
        return;
    m_model->load();
}

void WelcomePreviewView::hideEvent(QHideEvent *event)
{
    // Dates nobody can see need no refresh. A merely minimised window keeps its timer, because
    // that event is spontaneous.
    QScrollArea::hideEvent(event);
    if (!event->spontaneous())
        m_dateTimer.stop();
}

void WelcomePreviewView::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    // A palette can arrive while the constructor is still building the children.
    if (event->type() == QEvent::PaletteChange && m_built)
        applyColors();
}

// Sets nothing but the view's own palette. The children are coloured in applyColors(), which the
// palette change triggers through changeEvent().
void WelcomePreviewView::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, tokens.window);
    colours.setColor(QPalette::WindowText, tokens.fg);
    colours.setColor(QPalette::Text, tokens.fg);
    colours.setColor(QPalette::Base, tokens.window);
    setPalette(colours);
}

void WelcomePreviewView::showHeader()
{
    const std::optional<RepoEntry> &entry = m_model->repoEntry();
    // Until the model has an entry, the name is taken from the path alone, so the header is never
    // blank while loading.
    m_name->setText(lastPathComponent(entry ? entry->path : m_model->repoPath()));
    m_path->setText(m_model->repoPath());
    // True only with both an entry and a current branch; the dereference on the next line relies
    // on this. Without a branch the whole row disappears, symbol included.
    const bool onBranch = entry && entry->currentBranch;
    m_branchName->setText(onBranch ? *entry->currentBranch : QString());
    m_branchRow->setVisible(onBranch);
}

// Missing and empty differ: a README with no text still counts as content and shows an empty view,
// while a missing one shows the "No README.md found" line. When content goes missing, the old text
// stays in the hidden view.
void WelcomePreviewView::showReadme()
{
    const std::optional<QString> &content = m_model->readmeContent();
    if (content)
        m_readme->setMarkdownText(*content);
    m_readme->setVisible(content.has_value());
    m_readmeNote->setVisible(content && m_model->readmeTruncated());
    m_noReadme->setVisible(!content);
}

QList<BranchChip *> WelcomePreviewView::chips() const
{
    QList<BranchChip *> chips;
    // The "+N more" label sits in the same layout, and the cast filters it out.
    for (int i = 0; i < m_chipLayout->count(); ++i) {
        if (auto *chip = qobject_cast<BranchChip *>(m_chipLayout->itemAt(i)->widget()))
            chips.append(chip);
    }
    return chips;
}

void WelcomePreviewView::showBranches()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. The widget goes
    // first because it is reached through the item.
    while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The label it pointed to, if there was one, was deleted in the loop above. It is set again
    // only when the list exceeds the limit.
    m_more = nullptr;
    // Three states: no value means still loading and shows the spinner, an empty list shows the
    // message, and a filled one shows the chips. The failure text is seen only with an empty list,
    // so a failed read must come with one.
    const std::optional<QList<BranchEntry>> &branches = m_model->branches();
    m_branchesSpinner->setVisible(!branches);
    // A list that could not be read says why, never that the repository has none.
    m_noBranches->setText(m_model->branchesFailure().value_or(localized(u"No branches found"_s)));
    m_noBranches->setVisible(branches && branches->isEmpty());
    m_chipBox->setVisible(branches && !branches->isEmpty());
    if (!branches)
        return;
    for (const BranchEntry &branch : branches->first(qMin(chipLimit, branches->size())))
        m_chipLayout->addWidget(new BranchChip(branch.name, branch.isCurrent, m_chipBox));
    // If chipLimit were 10, a list of 13 would give ten chips and "+3 more", and a list of exactly
    // 10 would give no extra label.
    if (branches->size() > chipLimit) {
        m_more = plainLabel(localizedFormat(u"+%d more"_s, {int(branches->size() - chipLimit)}), TextStyle::caption,
                            u"preview.branches.more"_s, m_chipBox);
        m_more->setContentsMargins(8, 4, 8, 4);
        // Coloured on creation, because applyColors() never touches this label directly but has it
        // built anew.
        setTextColor(m_more, foregroundStyle(palette(), ForegroundLevel::secondary));
        m_chipLayout->addWidget(m_more);
    }
}

QList<QWidget *> WelcomePreviewView::commitRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_commitLayout->count(); ++i) {
        if (QWidget *row = m_commitLayout->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

// Clears and refills the rows by the same three states as showBranches(). Row pointers taken from
// commitRows() earlier are dangling after this call.
void WelcomePreviewView::showCommits()
{
    while (QLayoutItem *item = m_commitLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<QList<CommitEntry>> &commits = m_model->recentCommits();
    m_commitsSpinner->setVisible(!commits);
    m_noCommits->setText(m_model->commitsFailure().value_or(localized(u"No commits yet"_s)));
    m_noCommits->setVisible(commits && commits->isEmpty());
    m_commitBox->setVisible(commits && !commits->isEmpty());
    if (!commits)
        return;
    const QColor secondary = foregroundStyle(palette(), ForegroundLevel::secondary);
    // Read once, so that the rows measure their dates against the same moment.
    const QDateTime now = m_clock();
    for (const CommitEntry &commit : *commits)
        m_commitLayout->addWidget(new PreviewCommitRow(commit, now, secondary, m_commitBox));
    scheduleDateRefresh();
}

// Updates the rows in place, which is cheaper than showCommits() and keeps the widgets alive. It
// is also the timer's slot, and planning the next run at its end keeps the cycle going.
void WelcomePreviewView::refreshDates()
{
    const QDateTime now = m_clock();
    for (int i = 0; i < m_commitLayout->count(); ++i) {
        if (auto *row = qobject_cast<PreviewCommitRow *>(m_commitLayout->itemAt(i)->widget()))
            row->refreshDate(now);
    }
    scheduleDateRefresh();
}

void WelcomePreviewView::scheduleDateRefresh()
{
    // Stays empty while the view is hidden or the commits are not loaded, so no time is worked out
    // for dates that are not on screen. Otherwise the wait depends on the authors' dates and the
    // current clock.
    std::optional<qint64> wait;
    if (isVisible() && m_model->recentCommits()) {
        wait = RelativeDateFormatter::msecsUntilAnyChange(*m_model->recentCommits(), m_clock(),
                                                          [](const CommitEntry &commit) { return commit.authorDate; });
    }
    RelativeDateFormatter::scheduleRefresh(m_dateTimer, wait);
}

// Reads the view's palette, not the theme tokens, so it must run after applyTheme() has set it.
// The lists are deleted and built again at the end, so pointers from chips() and commitRows() do
// not survive a palette change.
void WelcomePreviewView::applyColors()
{
    const QPalette &colors = palette();
    const QColor secondary = foregroundStyle(colors, ForegroundLevel::secondary);
    m_folder->setColor(secondary);
    m_branchSymbol->setColor(secondary);
    setTextColor(m_branchName, secondary);
    setTextColor(m_path, foregroundStyle(colors, ForegroundLevel::tertiary));
    m_readmeSymbol->setColor(foregroundStyle(colors, ForegroundLevel::primary));
    setTextColor(m_readmeNote, PreviewCommitRow::orange);
    for (QLabel *label : {m_noReadme, m_noBranches, m_noCommits})
        setTextColor(label, secondary);
    m_branchesSpinner->setColor(secondary);
    m_commitsSpinner->setColor(secondary);
    // The dividers use the text colour at 12% opacity, so they stay faint on light and dark
    // backgrounds alike.
    QColor line = colors.color(QPalette::WindowText);
    line.setAlphaF(0.12);
    for (QWidget *divider : std::as_const(m_dividers)) {
        QPalette fill = divider->palette();
        fill.setColor(QPalette::Window, line);
        divider->setPalette(fill);
    }
    // The lists are rebuilt in the new colours.
    showBranches();
    showCommits();
}
