/*
 * Turns a list of rebase entries into what git reads, and reorders that list for fixup commits.
 * The text, the reword messages and the refusal check are computed from the list they are given
 * and change nothing; autosquash alone rewrites the plan's own entries. Text and messages are tied
 * together by the hash, so both belong to one list, taken after autosquash, which may turn a
 * reword into a fixup.
 */
#include "Models/RebasePlan.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

QString RebasePlan::todoText(const QList<RebaseTodoEntry> &entries)
{
    if (entries.isEmpty())
        return u"\n"_s;
    QString text;
    for (const RebaseTodoEntry &entry : entries) {
        if (entry.action == RebaseAction::exec)
            text += u"exec "_s + entry.execCommand.value_or(QString());
        else
            text += rawValue(entry.action) + u' ' + entry.hash + u' ' + entry.subject;
        text += u'\n';
    }
    return text;
}

std::map<QString, QString> RebasePlan::rewordMessagesByCommit(const QList<RebaseTodoEntry> &entries)
{
    std::map<QString, QString> messages;
    for (const RebaseTodoEntry &entry : entries) {
        // If two rewords name the same hash, emplace keeps the first message.
        if (entry.action == RebaseAction::reword && entry.rewordMessage)
            messages.emplace(entry.hash, *entry.rewordMessage);
    }
    return messages;
}

bool RebasePlan::combinesIntoNothing(const QList<RebaseTodoEntry> &entries)
{
    for (const RebaseTodoEntry &entry : entries) {
        // A dropped entry leaves no commit to combine with, so the first entry of another kind
        // decides; a list of drops alone gives false.
        if (entry.action == RebaseAction::drop)
            continue;
        return entry.action == RebaseAction::squash || entry.action == RebaseAction::fixup;
    }
    return false;
}

void RebasePlan::autosquash()
{
    static const QString fixupPrefix = u"fixup! "_s;
    static const QString squashPrefix = u"squash! "_s;

    QList<RebaseTodoEntry> kept;
    QList<std::pair<RebaseTodoEntry, QString>> moved; // with the subject it looks for
    // Where each subject stands among the kept entries; a later entry of the same subject wins.
    QHash<QString, qsizetype> positionOfSubject;
    // Each entry is copied, so the early return below leaves the plan untouched.
    for (RebaseTodoEntry entry : std::as_const(entries)) {
        // "fixup! " is tested first: "fixup! squash! x" is a fixup of "squash! x".
        if (entry.subject.startsWith(fixupPrefix)) {
            entry.action = RebaseAction::fixup;
            QString target = entry.subject.sliced(fixupPrefix.size());
            moved.append({std::move(entry), std::move(target)});
        } else if (entry.subject.startsWith(squashPrefix)) {
            entry.action = RebaseAction::squash;
            QString target = entry.subject.sliced(squashPrefix.size());
            moved.append({std::move(entry), std::move(target)});
        } else {
            positionOfSubject.insert(entry.subject, kept.size());
            kept.append(std::move(entry));
        }
    }
    if (moved.isEmpty())
        return;

    // Last to first, each directly after its target: entries moved to one target keep their order.
    for (qsizetype i = moved.size() - 1; i >= 0; --i) {
        auto &[entry, target] = moved[i];
        const auto found = positionOfSubject.constFind(target);
        if (found == positionOfSubject.cend()) {
            kept.append(std::move(entry));
            continue;
        }
        const qsizetype at = *found;
        kept.insert(at + 1, std::move(entry));
        // Everything behind the insertion has shifted by one. With A and B kept and f1, f2 both
        // aimed at A, f2 goes to 1 and B moves from 1 to 2; f1 then goes to 1, giving A, f1, f2,
        // B.
        for (qsizetype &position : positionOfSubject) {
            if (position > at)
                ++position;
        }
    }
    entries = std::move(kept);
}
