#include "Models/TopologicalOrder.h"

#include <QtCore/QHash>

#include <vector>

void orderTopologically(QList<GraphCommit> &commits)
{
    const qsizetype count = commits.size();
    if (count < 2)
        return;
    QHash<QStringView, qsizetype> indexOf;
    indexOf.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        indexOf.insert(QStringView(commits.at(i).hash), i);

    // The parents in the list, per commit, in the commit's own parent order, and how many
    // children in the list each commit still waits for.
    std::vector<qsizetype> parentsStart(size_t(count) + 1, 0);
    std::vector<qsizetype> parents;
    parents.reserve(size_t(count) + size_t(count) / 4);
    std::vector<int> waitingChildren(size_t(count), 0);
    for (qsizetype i = 0; i < count; ++i) {
        for (const QString &parent : commits.at(i).parentHashes) {
            const auto found = indexOf.constFind(QStringView(parent));
            if (found == indexOf.constEnd())
                continue;
            parents.push_back(*found);
            ++waitingChildren[size_t(*found)];
        }
        parentsStart[size_t(i) + 1] = qsizetype(parents.size());
    }

    // The tips go on the stack last first, so the first of them is taken first. A commit joins
    // the stack once its last child is placed; the one that joined last is taken next.
    std::vector<qsizetype> ready;
    for (qsizetype i = count - 1; i >= 0; --i) {
        if (waitingChildren[size_t(i)] == 0)
            ready.push_back(i);
    }
    std::vector<qsizetype> order;
    order.reserve(size_t(count));
    std::vector<bool> placed(size_t(count), false);
    while (!ready.empty()) {
        const qsizetype next = ready.back();
        ready.pop_back();
        order.push_back(next);
        placed[size_t(next)] = true;
        for (qsizetype p = parentsStart[size_t(next)]; p < parentsStart[size_t(next) + 1]; ++p) {
            const qsizetype parent = parents[size_t(p)];
            if (--waitingChildren[size_t(parent)] == 0)
                ready.push_back(parent);
        }
    }
    // git's output holds neither a cycle nor a hash twice; should such a list come, the commits
    // that could not be placed keep their given order last, so that none is lost.
    for (qsizetype i = 0; i < count; ++i) {
        if (!placed[size_t(i)])
            order.push_back(i);
    }

    QList<GraphCommit> sorted;
    sorted.reserve(count);
    for (const qsizetype i : order)
        sorted.append(std::move(commits[i]));
    commits = std::move(sorted);
}
