/*
 * Shows two signed numbers side by side in separate labels. The constructor builds the labels,
 * then fills and colours them through setCounts and applyTheme, the same methods that serve later
 * changes: one touches only the texts, the other only the colours.
 */
#include "Views/Workspace/BranchDiffStatView.h"

#include "Models/Theme.h"
#include "Views/Common/WindowThemeColors.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

BranchDiffStatView::BranchDiffStatView(qint64 additions, qint64 deletions, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"branch-diff-stat"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_additionsLabel = new QLabel(this);
    m_additionsLabel->setObjectName(u"branch-diff-stat.additions"_s);
    m_deletionsLabel = new QLabel(this);
    m_deletionsLabel->setObjectName(u"branch-diff-stat.deletions"_s);
    for (QLabel *label : {m_additionsLabel, m_deletionsLabel}) {
        label->setFont(textStyleFont(TextStyle::caption, true));
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    // Keeps a surrounding layout from stretching or squeezing the view away from its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colours come from the theme file, which a theme change replaces.
    new ThemeObserver(this, [this] { applyTheme(); });
    // setCounts returns early for unchanged values, and both members start at 0, so a view made
    // with 0 and 0 would keep empty labels. Here additions becomes 1, which differs from 0, and
    // "+0" and "-0" are written.
    m_additions = additions + 1; // forces the first texts
    setCounts(additions, deletions);
    applyTheme();
}

void BranchDiffStatView::setCounts(qint64 additions, qint64 deletions)
{
    if (additions == m_additions && deletions == m_deletions)
        return;
    m_additions = additions;
    m_deletions = deletions;
    m_additionsLabel->setText(u"+"_s + QString::number(additions));
    m_deletionsLabel->setText(u"-"_s + QString::number(deletions));
    // The accessible names are set from the new texts, so they must be updated after them.
    m_additionsLabel->setAccessibleName(m_additionsLabel->text());
    m_deletionsLabel->setAccessibleName(m_deletionsLabel->text());
}

void BranchDiffStatView::applyTheme()
{
    const GeneralColors &colors = windowThemeColors(this).general;
    ThemePainting::setTextColor(m_additionsLabel, colors.diffAdditionsStat.color());
    ThemePainting::setTextColor(m_deletionsLabel, colors.diffDeletionsStat.color());
}
