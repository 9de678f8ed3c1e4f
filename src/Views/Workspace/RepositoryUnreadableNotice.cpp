#include "Views/Workspace/RepositoryUnreadableNotice.h"

#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

QLabel *noticeLabel(TextStyle style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(textStyleFont(style));
    // The path and git's words are worth copying into a terminal.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setObjectName(name);
    return label;
}

} // namespace

RepositoryUnreadableNotice::RepositoryUnreadableNotice(RepoGraphPaneViewModel *graph, QWidget *parent)
    : QWidget(parent), m_graph(graph), m_symbol(new TSymbol(u"exclamationmark.triangle"_s, 32, this)),
      m_title(noticeLabel(TextStyle::headline, u"repository-unreadable.title"_s, this)),
      m_path(noticeLabel(TextStyle::callout, u"repository-unreadable.path"_s, this)),
      m_reason(noticeLabel(TextStyle::callout, u"repository-unreadable.reason"_s, this)),
      m_note(noticeLabel(TextStyle::caption, u"repository-unreadable.note"_s, this)),
      m_retry(new TButton(localized(u"Retry"_s), TButtonKind::secondary, this))
{
    setObjectName(u"repository-unreadable"_s);
    m_symbol->setObjectName(u"repository-unreadable.symbol"_s);
    m_retry->setObjectName(u"repository-unreadable.retry"_s);
    m_title->setText(localized(u"The repository cannot be read"_s));
    m_note->setText(localized(u"The tab comes back by itself as soon as the repository can be read again."_s));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 16, 32, 16);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_path);
    column->addWidget(m_reason);
    column->addWidget(m_note);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_graph && m_graph->repo())
            m_graph->load(*m_graph->repo());
    });
    if (m_graph)
        connect(m_graph, &RepoGraphPaneViewModel::loadFailureChanged, this, &RepositoryUnreadableNotice::followGraph);
    new ThemeObserver(this, [this] { applyColors(); });
    ThemePainting::fillBackground(this, &ThemeTokens::window);
    applyColors();
    setVisible(false);
    followGraph();
}

QString RepositoryUnreadableNotice::title() const { return m_title->text(); }

QString RepositoryUnreadableNotice::path() const { return m_path->text(); }

QString RepositoryUnreadableNotice::reason() const { return m_reason->text(); }

void RepositoryUnreadableNotice::followGraph()
{
    const std::optional<QString> failure = m_graph ? m_graph->loadFailure() : std::nullopt;
    if (failure) {
        m_path->setText(m_graph->repo() ? m_graph->repo()->path : QString());
        m_reason->setText(failure->trimmed());
        m_reason->setVisible(!failure->trimmed().isEmpty());
    }
    const bool shown = failure.has_value();
    if (shown == !isHidden())
        return;
    setVisible(shown);
    if (shown)
        raise();
    Q_EMIT shownChanged(shown);
}

void RepositoryUnreadableNotice::applyColors()
{
    const QPalette &colours = palette();
    m_symbol->setColor(QColor(0xFF, 0x95, 0x00));
    ThemePainting::setTextColor(m_title, foregroundStyle(colours, ForegroundLevel::primary));
    ThemePainting::setTextColor(m_path, foregroundStyle(colours, ForegroundLevel::secondary));
    ThemePainting::setTextColor(m_reason, foregroundStyle(colours, ForegroundLevel::secondary));
    ThemePainting::setTextColor(m_note, foregroundStyle(colours, ForegroundLevel::tertiary));
}
