/*
 * Puts two image views in one row and hands each the reader of its version of the file. Loading,
 * failure and stale results are left to the views, which work independently of each other.
 */
#include "Views/Diff/ImageComparisonView.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/ImageFileView.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

ImageComparisonView::ImageComparisonView(QWidget *parent)
    : QWidget(parent), m_before(new ImageFileView(this)),
      m_after(new ImageFileView(this))
{
    setObjectName(u"image-comparison"_s);
    m_before->setObjectName(u"image-comparison.before"_s);
    m_after->setObjectName(u"image-comparison.after"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretch gives each view half the width; a hidden one takes no room, so a single
    // version fills the row.
    row->addWidget(m_before, 1);
    row->addWidget(m_after, 1);
    new ThemeObserver(this, [this] { update(); });
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

void ImageComparisonView::setSources(std::optional<Source> before, std::optional<Source> after)
{
    for (auto [view, source] : {std::pair{m_before, &before}, std::pair{m_after, &after}}) {
        // Visibility follows the version, not its reader: a version without a reader stays visible
        // and shows the failure notice.
        view->setVisible(source->has_value());
        if (*source)
            view->setSource((*source)->reader);
    }
}
