/*
 * Shows which file the pane is on and holds the buttons that change how it is shown. Clicks are
 * written to the DiffPaneModel, or to the workspace for closing, and refresh then reads everything
 * back from the model, so the buttons keep no state that could drift from it. applyTheme sets the
 * fonts and colours that depend on the theme and ends in refresh, because the icon's colour
 * depends on both the theme and the file. The panel and the rounded ground behind the mode buttons
 * are painted by hand beneath the child widgets.
 */
#include "Views/Diff/DiffPaneHeader.h"

#include "Models/ThemeFonts.h"
#include "Services/LocalizationManager.h"
#include "Models/Theme.h"
#include "Models/ShownPath.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Common/WindowThemeColors.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/MiddleElidedLabel.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/HeaderSymbolButton.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr QSize toggleFrame(26, 20);
constexpr QSize closeFrame(24, 24);
// The margin around the mode buttons, in which the painted ground of the picker stays visible.
constexpr int pickerPadding = 2;
constexpr qreal pickerRadius = 6;

QString modeSymbol(CodeDiffMode mode)
{
    switch (mode) {
    case CodeDiffMode::diff:
        return u"plus.forwardslash.minus"_s;
    case CodeDiffMode::split:
        return u"rectangle.split.2x1"_s;
    case CodeDiffMode::file:
        return u"doc.text"_s;
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new mode is not handled above.
    return u"doc.text"_s;
}

QString modeHelp(CodeDiffMode mode)
{
    switch (mode) {
    case CodeDiffMode::diff:
        return localized(u"Unified diff"_s);
    case CodeDiffMode::split:
        return localized(u"Side-by-side diff"_s);
    case CodeDiffMode::file:
        return localized(u"Full file view"_s);
    }
    return {};
}

// Becomes the last part of a mode button's object name, so a changed raw value also changes the
// name the button is found by.
QString modeName(CodeDiffMode mode) { return rawValue(mode).toLower(); }

// The colour of a tracked status from the theme's file-status colours; none for the rest.
std::optional<QColor> statusColor(const std::optional<TrackedStatus> &status, const FileStatusColors &colors)
{
    if (!status)
        return std::nullopt;
    switch (*status) {
    case TrackedStatus::added:
        return colors.added.color();
    case TrackedStatus::deleted:
        return colors.deleted.color();
    case TrackedStatus::renamed:
    // A copy shares the rename colour; statusSymbol is what tells the two apart.
    case TrackedStatus::copied:
        return colors.renamed.color();
    case TrackedStatus::modified:
    case TrackedStatus::typeChanged:
        return colors.modified.color();
    // No colour here means that the caller falls back to the secondary text colour.
    case TrackedStatus::unmodified:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The labels and the arrow are built with m_labels and m_originalRow as parents, so the class must
// declare those two before the widgets inside them: members are initialised in declaration order,
// not in the order of this list.
DiffPaneHeader::DiffPaneHeader(DiffPaneModel *model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_icon(new TSymbol(u"doc.text"_s, 14, this)), m_labels(new QWidget(this)),
      m_path(new MiddleElidedLabel(QString(), m_labels)), m_originalRow(new QWidget(m_labels)),
      m_originalArrow(new TSymbol(u"arrow.turn.up.right"_s, 10, m_originalRow)),
      m_originalPath(new MiddleElidedLabel(QString(), m_originalRow)),
      m_fullContext(new HeaderSymbolButton(u"doc.text.magnifyingglass"_s, toggleFrame, this)),
      m_markdown(new HeaderSymbolButton(u"eye"_s, toggleFrame, this)), m_picker(new QWidget(this)),
      m_close(new HeaderSymbolButton(u"xmark"_s, closeFrame, this))
{
    setObjectName(u"diff-pane.header"_s);
    m_icon->setObjectName(u"diff-pane.file-icon"_s);
    m_path->setObjectName(u"diff-pane.path"_s);
    m_originalRow->setObjectName(u"diff-pane.original-path-row"_s);
    m_originalPath->setObjectName(u"diff-pane.original-path"_s);
    m_fullContext->setObjectName(u"diff-pane.full-context"_s);
    m_markdown->setObjectName(u"diff-pane.markdown"_s);
    m_close->setObjectName(u"diff-pane.close"_s);
    m_picker->setObjectName(u"diff-pane.mode-picker"_s);

    QFont callout = textStyleFont(TextStyle::callout);
    callout.setWeight(QFont::Medium);
    m_path->setFont(callout);
    // The labels give way to the buttons and shorten their middles.
    for (QWidget *label : {static_cast<QWidget *>(m_path), static_cast<QWidget *>(m_originalPath)})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label column takes the width the buttons leave, which keeps the buttons at the right
    // edge.
    m_labels->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *originalLayout = new QHBoxLayout(m_originalRow);
    originalLayout->setContentsMargins(0, 0, 0, 0);
    originalLayout->setSpacing(4);
    originalLayout->addWidget(m_originalArrow, 0, Qt::AlignVCenter);
    originalLayout->addWidget(m_originalPath, 1);

    auto *labels = new QVBoxLayout(m_labels);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(1);
    labels->addWidget(m_path);
    labels->addWidget(m_originalRow);

    m_fullContext->setCheckable(true);
    m_markdown->setToolTip(localized(u"Render as markdown"_s));
    m_close->setToolTip(localized(u"Close diff"_s));

    auto *picker = new QHBoxLayout(m_picker);
    picker->setContentsMargins(pickerPadding, pickerPadding, pickerPadding, pickerPadding);
    picker->setSpacing(2);
    // Buttons are appended in the order of allCodeDiffModes, and modeButton finds them by that
    // same index. Adding one out of turn would make it return the wrong button.
    for (const CodeDiffMode mode : allCodeDiffModes()) {
        auto *button = new HeaderSymbolButton(modeSymbol(mode), toggleFrame, m_picker);
        button->setObjectName(u"diff-pane.mode."_s + modeName(mode));
        button->setCheckable(true);
        button->setToolTip(modeHelp(mode));
        picker->addWidget(button);
        m_modes.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            m_model->setCodeDiffMode(mode);
            // A click on the current mode unchecks it: the model's mode is what shows.
            refresh();
        });
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_labels, 1, Qt::AlignVCenter);
    row->addWidget(m_fullContext, 0, Qt::AlignVCenter);
    row->addWidget(m_markdown, 0, Qt::AlignVCenter);
    row->addWidget(m_picker, 0, Qt::AlignVCenter);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_fullContext, &QAbstractButton::clicked, this, [this] {
        // The click has already flipped the button's own check mark, so the new value is worked
        // out from the model; refresh then sets the button to whatever the model holds.
        m_model->setFullContext(!m_model->fullContext());
        refresh();
    });
    connect(m_markdown, &QAbstractButton::clicked, m_model, &DiffPaneModel::showRenderedMarkdown);
    // Closing concerns the workspace, which holds the selected file, so the click goes there and
    // not to the pane's model.
    connect(m_close, &QAbstractButton::clicked, m_model->workspace(), &WorkspaceViewModel::closeDiffPane);

    connect(m_model, &DiffPaneModel::sourceChanged, this, &DiffPaneHeader::refresh);
    connect(m_model, &DiffPaneModel::loadResultChanged, this, &DiffPaneHeader::refresh);
    connect(m_model, &DiffPaneModel::codeDiffModeChanged, this, &DiffPaneHeader::refresh);
    connect(m_model, &DiffPaneModel::fullContextChanged, this, &DiffPaneHeader::refresh);
    new ThemeObserver(this, [this] { applyTheme(); });
    // Also fills the header for the first time, since applyTheme ends by calling refresh.
    applyTheme();
}

HeaderSymbolButton *DiffPaneHeader::modeButton(CodeDiffMode mode) const
{
    // A mode missing from the list gives index -1, for which value() returns null instead of
    // failing.
    return m_modes.value(allCodeDiffModes().indexOf(mode));
}

// Maps a status to its icon name. Without a status, or with one that has no symbol of its own, the
// plain document is used.
QString DiffPaneHeader::statusSymbol(const std::optional<TrackedStatus> &status)
{
    if (!status)
        return u"doc.text"_s;
    switch (*status) {
    case TrackedStatus::added:
        return u"plus.circle"_s;
    case TrackedStatus::deleted:
        return u"minus.circle"_s;
    case TrackedStatus::renamed:
        return u"arrow.right.circle"_s;
    case TrackedStatus::copied:
        return u"doc.on.doc"_s;
    case TrackedStatus::modified:
    case TrackedStatus::typeChanged:
    case TrackedStatus::unmodified:
        return u"doc.text"_s;
    }
    return u"doc.text"_s;
}

void DiffPaneHeader::applyTheme()
{
    // This font comes from the theme and is set again on each change, while the main path keeps
    // the text style font given at construction.
    m_originalPath->setFont(themeFont(this, &ThemeFonts::caption, false));
    const QColor tertiary = foregroundStyle(palette(), ForegroundLevel::tertiary);
    m_originalArrow->setColor(tertiary);
    setTextColor(m_originalPath, tertiary);
    setTextColor(m_path, foregroundStyle(palette(), ForegroundLevel::primary));
    // The status colour of the icon comes from the theme, so the icon must be coloured again.
    refresh();
    update();
}

// Brings all the widgets in line with the model and the selected file. It changes nothing in the
// model, so any signal or click handler may call it, repeatedly if need be.
void DiffPaneHeader::refresh()
{
    const std::optional<FileChange> &file = m_model->workspace()->selectedDiffFile();
    // Without a file the icon and labels are hidden, and whatever they last showed is left in them
    // until the next file.
    m_icon->setVisible(file.has_value());
    m_labels->setVisible(file.has_value());
    if (file) {
        const std::optional<TrackedStatus> status = DiffPaneModel::headerStatus(*file);
        m_icon->setName(statusSymbol(status));
        // Untracked, conflicted and ignored files take no status colour.
        const bool isTracked = std::holds_alternative<FileStatusKind::Tracked>(file->status);
        // The symbol follows the status even where the colour does not: an untracked file whose
        // header status is added gets the plus circle in the secondary colour.
        m_icon->setColor(isTracked ? statusColor(status, windowThemeColors(this).fileStatus).value_or(foregroundStyle(palette(), ForegroundLevel::secondary))
                                   : foregroundStyle(palette(), ForegroundLevel::secondary));
        m_path->setText(shownPath(file->path));
        // An empty status equals neither value, so the row then stays hidden even if the file has
        // an original path.
        const bool renamed = file->originalPath && (status == TrackedStatus::renamed || status == TrackedStatus::copied);
        m_originalRow->setVisible(renamed);
        // Cleared when there is no rename, so the previous file's old name does not linger in the
        // hidden label.
        m_originalPath->setText(renamed ? shownPath(*file->originalPath) : QString());
    }

    const CodeDiffMode mode = m_model->codeDiffMode();
    const bool fileMode = mode == CodeDiffMode::file;
    // The whole file is already on show in file mode, so the full-context switch would have
    // nothing to add.
    m_fullContext->setVisible(!fileMode);
    m_fullContext->setChecked(m_model->fullContext());
    m_fullContext->setToolTip(m_model->fullContext() ? localized(u"Show changes only"_s) : localized(u"Show full file"_s));
    // The file is tested before it is dereferenced; the order of the conditions matters when
    // nothing is selected.
    m_markdown->setVisible(!fileMode && file && DiffPaneModel::isMarkdownFile(*file));
    const bool forced = m_model->shouldForceFileMode();
    for (const CodeDiffMode each : allCodeDiffModes()) {
        HeaderSymbolButton *button = modeButton(each);
        button->setChecked(each == mode);
        // When the model forces file mode, the diff modes are greyed out and the file button alone
        // stays enabled.
        button->setEnabled(each == CodeDiffMode::file || !forced);
    }
}

void DiffPaneHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    painter.fillRect(event->rect(), tokens.panel);
    // Needed for the picker's round corners; the straight-edged panel fill above does without it.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor hunkHeader = windowThemeColors(this).diff.hunkHeader.color();
    QPainterPath picker;
    // The picker is a direct child, so its geometry is already in this widget's coordinates. Its
    // buttons are drawn later, on top of this ground.
    picker.addRoundedRect(QRectF(m_picker->geometry()), pickerRadius, pickerRadius);
    painter.fillPath(picker, hunkHeader);
}
