/*
 * Lays out a title at one end of a row and a small number at the other, both drawn in the same
 * theme colour. The constructor builds both labels and registers the theme observer; afterwards
 * only setCount and a theme change alter what is shown.
 */
#include "Views/Welcome/WelcomeSectionHeader.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

WelcomeSectionHeader::WelcomeSectionHeader(const QString &title, int topPadding, QWidget *parent) : QWidget(parent)
{
    m_title = new QLabel(title.toUpper(), this);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = ThemePainting::designFont(10, u"medium"_s, u"monospaced"_s);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_title->setFont(titleFont);
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(ThemePainting::designFont(10, {}, u"monospaced"_s));
    m_count->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, topPadding, 16, 6);
    row->setSpacing(6);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void WelcomeSectionHeader::setCount(std::optional<int> count)
{
    // None, zero and negative counts are treated alike: the text is emptied and the label hidden.
    // A count of 3 shows "3".
    const bool shown = count && *count >= 1;
    m_count->setText(shown ? QString::number(*count) : QString());
    m_count->setVisible(shown);
}

void WelcomeSectionHeader::applyTheme()
{
    // Only the WindowText role changes, on a copy of each label's own palette, so its other
    // colours stay.
    const QColor colour = ThemePainting::tokensOf(this).fg3;
    for (QLabel *label : {m_title, m_count}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}
