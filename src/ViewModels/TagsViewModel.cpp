/*
 * Loads a repository's tags through the git service and narrows them by name on request. load()
 * replaces the stored list only when an answer with a value arrives, while filteredTags() works
 * its result out afresh from that list and the search text at each call, so no filtered copy can
 * go stale. The setters emit their signal only when the value differs.
 */
#include "ViewModels/TagsViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Support/ErrorDescription.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

TagsViewModel::TagsViewModel(GitServiceProtocol &service, QObject *parent) : QObject(parent), m_service(service) {}

void TagsViewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

QList<TagEntry> TagsViewModel::filteredTags() const
{
    if (m_searchText.isEmpty())
        return m_tags;
    // Both sides are lowered, so "RC" finds "v2.0-rc1".
    const QString needle = m_searchText.toLower();
    QList<TagEntry> matches;
    for (const TagEntry &tag : m_tags) {
        if (tag.name.toLower().contains(needle))
            matches.append(tag);
    }
    return matches;
}

QCoro::Task<> TagsViewModel::load(RepoEntry repo)
{
    const QPointer<TagsViewModel> self(this);
    setLoading(true);
    setErrorMessage(std::nullopt);
    ServiceAnswer<QList<TagEntry>> listing = co_await answerOf(m_service.listTags(repo));
    // The model may be destroyed during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    try {
        // A failure carried by the answer goes to the catch below before m_tags is touched, so the
        // old list stays.
        listing.rethrow();
        if (!listing.value) {
            setLoading(false); // cancelled without an answer: the list stays as it was
            co_return;
        }
        m_tags = std::move(*listing.value);
        Q_EMIT tagsChanged();
        Log::ui().info("op=ui.tags.loaded count=%ld", qint64(m_tags.size()));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setErrorMessage(errorDescription(error));
        Log::ui().error("op=ui.tags.loadFailed reason=%{public}s", logSafeDescription(error));
    }
    setLoading(false);
}

void TagsViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void TagsViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}
