#include "Models/ChildrenFirstOrder.h"

#include <QtCore/QHash>

#include <functional>
#include <queue>
#include <vector>

void orderChildrenBeforeParents(QList<GraphCommit> &commits)
{
    const qsizetype count = commits.size();
    QHash<QStringView, qsizetype> indexOf;
    indexOf.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        indexOf.insert(QStringView(commits.at(i).hash), i);

    // Children not yet placed, per commit; and whether the given order already holds.
    std::vector<int> waitingChildren(size_t(count), 0);
    bool ordered = true;
    for (qsizetype i = 0; i < count; ++i) {
        for (const QString &parent : commits.at(i).parentHashes) {
            const auto found = indexOf.constFind(QStringView(parent));
            if (found == indexOf.constEnd())
                continue;
            ++waitingChildren[size_t(*found)];
            if (*found < i)
                ordered = false;
        }
    }
    if (ordered)
        return;

    // Of the commits whose children are all placed, the earliest in the given order goes next.
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> ready;
    for (qsizetype i = 0; i < count; ++i) {
        if (waitingChildren[size_t(i)] == 0)
            ready.push(i);
    }
    std::vector<qsizetype> order;
    order.reserve(size_t(count));
    std::vector<bool> placed(size_t(count), false);
    while (!ready.empty()) {
        const qsizetype next = ready.top();
        ready.pop();
        order.push_back(next);
        placed[size_t(next)] = true;
        for (const QString &parent : commits.at(next).parentHashes) {
            const auto found = indexOf.constFind(QStringView(parent));
            if (found != indexOf.constEnd() && --waitingChildren[size_t(*found)] == 0)
                ready.push(*found);
        }
    }
    // A cycle cannot come from git; should one appear, its commits keep their given order last.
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
