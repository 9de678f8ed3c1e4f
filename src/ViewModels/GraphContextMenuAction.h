#pragma once

#include <QtCore/QString>

// What an item of the graph table's context menu asks for. The copy items carry the text to copy;
// the commit items carry the clicked row's full hash; searchHistory carries nothing.
struct GraphContextMenuAction
{
    enum class Kind {
        copyHash,
        copyMessage,
        createBranch,
        createTag,
        resetSoft,
        resetMixed,
        resetHard,
        cherryPick,
        revert,
        searchHistory,
    };

    Kind kind = Kind::searchHistory;
    // The hash, or the message for copyMessage; empty for searchHistory.
    QString payload;

    static GraphContextMenuAction copyHash(const QString &hash) { return {Kind::copyHash, hash}; }
    static GraphContextMenuAction copyMessage(const QString &message) { return {Kind::copyMessage, message}; }
    static GraphContextMenuAction createBranch(const QString &hash) { return {Kind::createBranch, hash}; }
    static GraphContextMenuAction createTag(const QString &hash) { return {Kind::createTag, hash}; }
    static GraphContextMenuAction resetSoft(const QString &hash) { return {Kind::resetSoft, hash}; }
    static GraphContextMenuAction resetMixed(const QString &hash) { return {Kind::resetMixed, hash}; }
    static GraphContextMenuAction resetHard(const QString &hash) { return {Kind::resetHard, hash}; }
    static GraphContextMenuAction cherryPick(const QString &hash) { return {Kind::cherryPick, hash}; }
    static GraphContextMenuAction revert(const QString &hash) { return {Kind::revert, hash}; }
    static GraphContextMenuAction searchHistory() { return {Kind::searchHistory, QString()}; }

    friend bool operator==(const GraphContextMenuAction &, const GraphContextMenuAction &) = default;
};
