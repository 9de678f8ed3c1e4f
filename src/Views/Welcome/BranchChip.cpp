/*
 * Shows a branch name on a faint pill, with a check symbol if the branch is the current one. The
 * constructor builds the row once, and the existence of the symbol doubles as the record of being
 * current. The pill takes its colour from the palette at each paint, whereas the symbol stores its
 * own and has to be given a new one by applyColors.
 */
#include "Views/Welcome/BranchChip.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

// The capsule stands in for a translucent material: the text colour, faintly.
constexpr double capsuleAlpha = 0.08;

} // namespace

BranchChip::BranchChip(const QString &name, bool isCurrent, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"preview.branch-chip"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    if (isCurrent) {
        const int size = qRound(textStyleMetrics(TextStyle::caption2).size);
        m_check = new TSymbol(u"checkmark.circle.fill"_s, size, this);
        row->addWidget(m_check, 0, Qt::AlignVCenter);
    }
    m_label = new QLabel(name, this);
    // Without this QLabel guesses the format, and a name containing something like "<b>" could be
    // rendered as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(textStyleFont(TextStyle::caption));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    setAccessibleName(name);
    applyColors();
}

QString BranchChip::name() const { return m_label->text(); }

void BranchChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(capsuleAlpha);
    const QRectF shape = QRectF(rect());
    // Half the height makes the ends semicircles at any size: a chip 20 high gets a radius of 10.
    const qreal radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

void BranchChip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the symbol needs this push, because paintEvent reads the palette itself.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void BranchChip::applyColors()
{
    // Null for a branch that is not current, which has no symbol to colour.
    if (m_check)
        m_check->setColor(foregroundStyle(palette(), ForegroundLevel::primary));
}
