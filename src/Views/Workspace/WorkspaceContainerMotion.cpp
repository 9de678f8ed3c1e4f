/*
 * Moves two widgets to the visibility their models ask for. Each method stops its own running
 * animation first, then either applies the end state at once or starts an animation that deletes
 * itself when it stops. The finished handlers read visibility from the model, not from the
 * direction the animation began with, and take off the temporary height cap or opacity effect.
 */
#include "Views/Workspace/WorkspaceContainerView.h"

#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Graph/GraphSearchBar.h"
#include "Views/Workspace/RepositoryUnreadableNotice.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>

// The search bar's slide and the diff pane's fade, both skipped when the desktop asks for less
// motion or the container is not on screen.

bool WorkspaceContainerView::reducesMotion() const
{
    return m_context.reduceMotion && m_context.reduceMotion();
}

void WorkspaceContainerView::slideSearchBar(bool in)
{
    // A slide stopped halfway does not emit finished, so its height cap stays. Stopped at 20
    // pixels, the bar starts the next slide from 20 and does not jump.
    if (m_searchSlide)
        m_searchSlide->stop();
    if (reducesMotion() || !isVisible()) {
        // A stopped slide may have left a small cap, which would keep the bar squeezed.
        m_searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_searchBar->setVisible(in);
        return;
    }
    const int full = m_searchBar->sizeHint().height();
    const int from = m_searchBar->isVisible() ? m_searchBar->height() : 0;
    // The cap goes on before show(), or the bar could appear at its full height first.
    m_searchBar->setMaximumHeight(from);
    m_searchBar->show();
    auto *slide = new QPropertyAnimation(m_searchBar, "maximumHeight", this);
    slide->setDuration(searchSlideMilliseconds);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(from);
    slide->setEndValue(in ? full : 0);
    const QPointer<RepoGraphPaneViewModel> graph = m_graph;
    connect(slide, &QPropertyAnimation::finished, this, [this, graph] {
        m_searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_searchBar->setVisible(graph && graph->search()->isSearchVisible());
    });
    m_searchSlide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorkspaceContainerView::fadeDiffPane(bool in)
{
    if (m_diffFade)
        m_diffFade->stop();
    // Replacing an effect deletes the old one, so the fade that drives it has to be stopped before
    // this.
    m_diffPane->setGraphicsEffect(nullptr);
    if (in) {
        m_diffPane->raise();
        // A diff of a repository that cannot be read says nothing true: the notice stays on top.
        if (!m_unreadable->isHidden())
            m_unreadable->raise();
    }
    if (reducesMotion() || !isVisible()) {
        m_diffPane->setVisible(in);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(m_diffPane);
    effect->setOpacity(in ? 0.0 : 1.0);
    m_diffPane->setGraphicsEffect(effect);
    m_diffPane->show();
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(diffFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(in ? 0.0 : 1.0);
    fade->setEndValue(in ? 1.0 : 0.0);
    const QPointer<WorkspaceViewModel> workspace = m_workspace;
    connect(fade, &QPropertyAnimation::finished, this, [this, workspace] {
        m_diffPane->setGraphicsEffect(nullptr);
        m_diffPane->setVisible(workspace && workspace->isDiffPaneVisible());
    });
    m_diffFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
