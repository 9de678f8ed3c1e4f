/*
 * Shows a fixed-height row under a divider and keeps its items current from separate sources. The
 * diff counts follow the model's two change signals, the version text is set once at construction,
 * and the git text is asked for at each show event and arrives later through the answered signal.
 * Text colour comes from the theme, so both labels must exist before applyTheme first runs at the
 * end of the constructor.
 */
#include "Views/Workspace/WorkspaceFooterView.h"

#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/GitProgramInfo.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Workspace/BranchDiffStatView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

WorkspaceFooterView::WorkspaceFooterView(WorkspaceViewModel *model, Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_model(model), m_git(new GitProgramInfo(preferences, this))
{
    setObjectName(u"workspace.footer"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider(this));

    auto *bar = new QWidget(this);
    bar->setObjectName(u"workspace.footer.bar"_s);
    bar->setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(itemSpacing);
    // Without a model both counts start at 0 and stay there, since the connections further down
    // are skipped too.
    m_badge = new BranchDiffStatView(model ? model->branchAdditions() : 0, model ? model->branchDeletions() : 0,
                                     bar);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_gitInfoLabel = new QLabel(bar);
    m_gitInfoLabel->setObjectName(u"workspace.footer.git"_s);
    m_gitInfoLabel->setTextFormat(Qt::PlainText);
    // Hidden until an answer gives it text; a hidden widget takes no place or spacing in the row.
    m_gitInfoLabel->hide();
    row->addWidget(m_gitInfoLabel, 0, Qt::AlignVCenter);

    m_versionLabel = new QLabel(versionText(QCoreApplication::applicationVersion()), bar);
    m_versionLabel->setObjectName(u"workspace.footer.version"_s);
    m_versionLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_versionLabel, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    for (QLabel *label : {m_gitInfoLabel, m_versionLabel})
        label->setFont(textStyleFont(TextStyle::caption));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    if (model) {
        // Reads the guarded pointer, not the constructor argument, and pushes both counts
        // whichever of the two signals came.
        const auto follow = [this] {
            if (m_model)
                m_badge->setCounts(m_model->branchAdditions(), m_model->branchDeletions());
        };
        connect(model, &WorkspaceViewModel::branchAdditionsChanged, this, follow);
        connect(model, &WorkspaceViewModel::branchDeletionsChanged, this, follow);
    }
    connect(m_git, &GitProgramInfo::answered, this, &WorkspaceFooterView::showGitInfo);
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

QString WorkspaceFooterView::gitInfoLine(const std::optional<QString> &versionOutput, const QString &gitPath)
{
    QString version = versionOutput ? versionOutput->trimmed() : u"unknown"_s;
    // Removes the phrase wherever it stands, not only at the front. Output that is present but
    // blank does not become "unknown": it leaves an empty version between "git " and the dash.
    version.remove(u"git version "_s);
    return u"git "_s + version + u" \u2014 "_s + gitPath;
}

QString WorkspaceFooterView::versionText(const QString &applicationVersion)
{
    return localizedFormat(u"Tovik v%@"_s, {applicationVersion.isEmpty() ? u"?"_s : applicationVersion});
}

void WorkspaceFooterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_git->query();
}

void WorkspaceFooterView::showGitInfo()
{
    // Needs an answer to be present, so this slot is reached only through the answered signal.
    const QString gitInfo = gitInfoLine(m_git->answer()->versionOutput, m_git->answer()->gitPath);
    // Showing the footer again usually yields the same line; returning here keeps gitInfoChanged
    // for real changes.
    if (gitInfo == m_gitInfo)
        return;
    m_gitInfo = gitInfo;
    m_gitInfoLabel->setText(gitInfo);
    m_gitInfoLabel->setToolTip(gitInfo);
    m_gitInfoLabel->setVisible(!gitInfo.isEmpty());
    Q_EMIT gitInfoChanged(gitInfo);
}

void WorkspaceFooterView::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    for (QLabel *label : {m_gitInfoLabel, m_versionLabel}) {
        // Starts from the label's own palette so that only the text colour changes.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tokens.fg3);
        label->setPalette(palette);
    }
    update();
}
