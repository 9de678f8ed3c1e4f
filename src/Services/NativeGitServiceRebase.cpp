#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Models/TextTrimming.h"
#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

// Rebase, the interactive-rebase listing, the interactive rebase itself, continue and skip.
//
// git asks a person for the todo list and for commit messages. Here the todo list and the new
// messages reach git through two small scripts named in GIT_SEQUENCE_EDITOR and GIT_EDITOR. The
// scripts, the todo file and the new messages (one file per reworded commit, which the reword
// script copies) live in a private folder (0700) that is removed on every path. GIT_EDITOR is
// always set (":" keeps the message git prepared): a squash, or a continue after a resolved
// conflict, would otherwise start the user's editor, which a GUI cannot show and which may never
// return.
//
// A rebase that stops still owes the user its later rewords and the comment character its
// messages were prepared with. Both are kept inside git's own rebase folder, which git removes
// when the rebase ends or is aborted, so that continue and skip, also from a later start of the
// program, ask git the same. A rebase begun outside the program has no such folder and goes on
// as git would.

namespace {

// Inside a single-quoted shell word an apostrophe ends the word: close, escape it, reopen.
QString shellEscaped(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u"'"_s, u"'\\''"_s);
}

QString shellQuoted(const QString &text)
{
    return u'\'' + shellEscaped(text) + u'\'';
}

// Writes text complete under its final name (through a save file), then gives it permissions.
void writePrivateFile(const QString &path, const QString &text, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(file.errorString());
    if (!QFile::setPermissions(path, permissions))
        throw FileSystemError(u"Cannot set the permissions of "_s + path);
}

QString uniqueName(const QString &prefix, const QString &suffix = QString())
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
}

QString sequenceEditorScript(const QString &todoPath)
{
    return u"#!/bin/sh\ncp '"_s + shellEscaped(todoPath) + u"' \"$1\"\n"_s;
}

const QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// git's own state of a rebase in progress, and what the program keeps beside it.
QString rebaseFolderOf(const RepoEntry &repo)
{
    return NativeGitService::gitDirectoryPath(repo) + u"rebase-merge/"_s;
}

QString keptPlanFolder(const QString &rebaseFolder)
{
    return rebaseFolder + u"tovik-plan/"_s;
}

// git writes the line it is running, its action and then the commit, as the last line of its list
// of done steps. The script copies the message file of that commit over the message file git hands
// over when the line is a reword; any other line (a pick whose conflict was resolved, a squash's
// combined message) keeps what git prepared, however often git ran a step and whatever was
// changed in the todo list since the start. The commit may be abbreviated in a list edited by
// hand: the files are named by full hashes, and the one that begins with it is taken. The script
// names only folders: no message passes through the shell.
QString rewordEditorScript(const QString &rebaseFolder, const QString &messagesFolder)
{
    QString script = u"#!/bin/sh\nset -f\n"_s;
    script += u"set -- \"$1\" $(tail -n 1 '"_s + shellEscaped(rebaseFolder) + u"done' 2>/dev/null)\n"_s;
    script += u"case \"$2\" in\n  reword|r) ;;\n  *) exit 0 ;;\nesac\n"_s;
    script += u"case \"$3\" in\n  ''|*[!0-9a-f]*) exit 0 ;;\nesac\n"_s;
    script += u"set +f\n"_s;
    script += u"for MESSAGE in '"_s + shellEscaped(messagesFolder) + u"'\"$3\"*; do\n"_s;
    script += u"  if [ -f \"$MESSAGE\" ]; then\n    cat \"$MESSAGE\" > \"$1\" || exit 1\n    exit 0\n  fi\ndone\n"_s;
    script += u"exit 0\n"_s;
    return script;
}

void makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, ownerAll))
        throw FileSystemError(u"Cannot make the folder "_s + path);
}

// One file per reworded commit, named by its full hash, holding the message as saved.
void writeMessages(const QString &folder, const std::map<QString, QString> &messages)
{
    makePrivateFolder(folder);
    for (const auto &[commit, message] : messages)
        writePrivateFile(folder + commit, message, ownerReadWrite);
}

// The plan names commits as the listing abbreviated them; git's done list names them in full.
// One cat-file run gives the full hash of each; a name that is not a commit gets no message (git
// refuses the plan that holds it).
std::map<QString, QString> messagesByFullHash(GitExecutorProtocol &exec, const RepoEntry &repo,
                                              const std::map<QString, QString> &messagesByCommit)
{
    QList<const std::pair<const QString, QString> *> asked;
    QByteArray input;
    for (const auto &named : messagesByCommit) {
        // One name a line: a name holding white space cannot stand on a todo line either.
        if (named.first.isEmpty() || std::any_of(named.first.cbegin(), named.first.cend(),
                                                 [](QChar c) { return c.isSpace(); }))
            continue;
        asked.append(&named);
        input += named.first.toUtf8() + "^{commit}\n";
    }
    std::map<QString, QString> messages;
    if (asked.isEmpty())
        return messages;
    const QStringList lines =
        exec.runWithInput({u"cat-file"_s, u"--batch-check=%(objectname) %(objecttype)"_s}, repo.path, input)
            .split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < asked.size() && i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(u' ');
        if (fields.size() == 2 && fields.at(1) == u"commit"_s)
            messages.emplace(fields.at(0), asked.at(i)->second);
    }
    return messages;
}

// Writes the reword script into the private folder and names it as git's editor.
void useRewordEditor(const QTemporaryDir &folder, const QString &rebaseFolder, const QString &messagesFolder,
                     std::map<QString, QString> &environment)
{
    const QString path = folder.filePath(uniqueName(u"tovik-reword-editor-"_s, u".sh"_s));
    writePrivateFile(path, rewordEditorScript(rebaseFolder, messagesFolder), ownerAll);
    environment[u"GIT_EDITOR"_s] = shellQuoted(path);
}

// The comment character is written last: a kept plan counts only once all of it is there. A
// plan that cannot be kept leaves the rebase stopped as git left it; continue then goes on as git
// would.
void keepPlan(const QString &rebaseFolder, QChar commentCharacter, const std::map<QString, QString> &messages)
{
    const QString kept = keptPlanFolder(rebaseFolder);
    try {
        makePrivateFolder(kept);
        if (!messages.empty())
            writeMessages(kept + u"messages/"_s, messages);
        writePrivateFile(kept + u"comment-char"_s, QString(commentCharacter), ownerReadWrite);
    } catch (const FileSystemError &error) {
        Log::ops().error("interactiveRebase: the plan cannot be kept beside the rebase: %s", error.errorDescription());
    }
}

// git refuses an "exec " line without a command, or a plan that begins with a squash or fixup,
// only after it has half started the rebase; a line break would add todo lines the user never saw.
void rejectPlansGitRefuses(const QList<RebaseTodoEntry> &entries)
{
    for (const RebaseTodoEntry &entry : entries) {
        if (entry.action != RebaseAction::exec)
            continue;
        const QString command = entry.execCommand.value_or(QString());
        if (trimSpacesAndTabs(command).isEmpty() || command.contains(u'\n') || command.contains(u'\r'))
            throw GitServiceError::invalidInput(u"exec step needs a one-line command"_s);
    }
    if (RebasePlan::combinesIntoNothing(entries))
        throw GitServiceError::invalidInput(u"a squash or fixup needs an earlier commit in the rebase"_s);
}

const QString commentCharacterChoices = u"#;@!$%^&|:"_s;

// git strips the lines of a message it had an editor for that begin with its comment character.
// A new message is kept as typed when that character begins none of its lines (nor a line of a
// commit message that a squash combines): '#' where it can, else the first of git's own other
// choices that no such line begins with, whatever the user's configuration says. Squash's notes
// in the combined message use the same character, so they are still stripped.
QChar commentCharacterFor(const QList<RebaseTodoEntry> &entries)
{
    QSet<QChar> taken;
    const auto addLineStarts = [&taken](const QString &message) {
        qsizetype at = 0;
        while (at < message.size()) {
            taken.insert(message.at(at));
            const qsizetype end = message.indexOf(u'\n', at);
            if (end < 0)
                break;
            at = end + 1;
        }
    };
    for (const RebaseTodoEntry &entry : entries) {
        if (entry.action == RebaseAction::exec)
            continue;
        if (entry.action == RebaseAction::reword && entry.rewordMessage)
            addLineStarts(*entry.rewordMessage);
        addLineStarts(entry.message);
    }
    for (const QChar choice : commentCharacterChoices) {
        if (!taken.contains(choice))
            return choice;
    }
    return u'#';
}

// How a failure of git itself is read. Starting a rebase reads every stop from the rebase folder,
// unless git refused the plan before its first step. Continuing and skipping fail without moving
// on (a held index.lock, a step git could not run): unless the rebase now stops on unmerged
// paths, git's own error is the answer.
enum class GitFailure { stopState, ownErrorUnlessConflicted };

// git's reasons, without its advice to edit the todo list or abort: the rebase is taken back.
QString refusalReasons(const QString &standardError)
{
    QStringList reasons;
    for (const QString &line : standardError.split(u'\n')) {
        if (line.startsWith(u"error: "_s) || line.startsWith(u"fatal: "_s))
            reasons.append(line);
    }
    return reasons.isEmpty() ? standardError : reasons.join(u'\n') + u'\n';
}

// A rebase that this start began and that stopped before its first step: git refused the plan
// (a line it cannot read, a commit it cannot find) and left HEAD detached with nothing done.
// Nothing of the plan ran, so the rebase is aborted and git's reasons are the answer; had the
// abort failed, the rebase would still be there for the user to abort.
[[noreturn]] void takeBackRefusedStart(GitExecutorProtocol &exec, const RepoEntry &repo,
                                       const GitServiceError &error)
{
    try {
        exec.run({u"rebase"_s, u"--abort"_s}, repo.path);
    } catch (const QException &) {
    }
    throw GitServiceError::commandFailed(u"rebase"_s, refusalReasons(error.standardError()), error.exitCode());
}

// Runs a command that starts or resumes a rebase. Exit 0 with the rebase folder gone is
// success; a failure, or exit 0 while the rebase still waits (git exits 0 when it pauses at an
// edit step), is read from the stopped rebase.
InteractiveRebaseResult runRebaseStep(GitExecutorProtocol &exec, const RepoEntry &repo,
                                      const std::function<void()> &command, GitFailure reading)
{
    const QString rebaseFolder = rebaseFolderOf(repo);
    const bool rebaseBefore = QFileInfo::exists(rebaseFolder);
    try {
        command();
    } catch (const GitServiceError &error) {
        if (reading == GitFailure::stopState) {
            // git counts a step in msgnum as it begins it.
            if (!rebaseBefore && QFileInfo::exists(rebaseFolder) && !QFileInfo::exists(rebaseFolder + u"msgnum"_s))
                takeBackRefusedStart(exec, repo, error);
            return NativeGitService::rebaseStopState(exec, repo);
        }
        std::optional<InteractiveRebaseResult> stop;
        try {
            stop = NativeGitService::rebaseStopState(exec, repo);
        } catch (const QException &) {
        }
        if (!stop || !std::holds_alternative<InteractiveRebaseResult::Conflict>(*stop))
            throw;
        return *stop;
    } catch (...) {
        return NativeGitService::rebaseStopState(exec, repo);
    }
    if (QFileInfo::exists(rebaseFolder))
        return NativeGitService::rebaseStopState(exec, repo);
    return InteractiveRebaseResult::success();
}

const std::map<QString, QString> keepPreparedMessage{{u"GIT_EDITOR"_s, u":"_s}};

// The comment character of a plan kept beside the rebase, when there is one.
std::optional<QChar> keptCommentCharacter(const QString &keptFolder)
{
    QFile file(keptFolder + u"comment-char"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(8));
    if (text.size() != 1 || !commentCharacterChoices.contains(text.front()))
        return std::nullopt;
    return text.front();
}

// Continue or skip ("--continue", "--skip"): with the plan the program kept, git is asked what the
// start asked; without one, it keeps the message it prepared.
InteractiveRebaseResult resumeRebase(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &option)
{
    const QString rebaseFolder = rebaseFolderOf(repo);
    const QString kept = keptPlanFolder(rebaseFolder);
    const std::optional<QChar> commentCharacter = keptCommentCharacter(kept);
    if (!commentCharacter) {
        return runRebaseStep(exec, repo, [&] { exec.run({u"rebase"_s, option}, repo.path, keepPreparedMessage); },
                             GitFailure::ownErrorUnlessConflicted);
    }
    std::map<QString, QString> environment = keepPreparedMessage;
    std::optional<QTemporaryDir> folder;
    const QString messagesFolder = kept + u"messages/"_s;
    if (QFileInfo(messagesFolder).isDir()) {
        folder.emplace(QDir::tempPath() + u"/tovik-rebase-XXXXXX"_s);
        if (!folder->isValid())
            throw FileSystemError(folder->errorString());
        useRewordEditor(*folder, rebaseFolder, messagesFolder, environment);
    }
    const QStringList args{u"-c"_s, u"core.commentChar="_s + *commentCharacter, u"rebase"_s, option};
    return runRebaseStep(exec, repo, [&] { exec.run(args, repo.path, environment); },
                         GitFailure::ownErrorUnlessConflicted);
}

// Records of three fields, each ended by a NUL: abbreviated hash, subject, whole message. The
// message is kept as git prints it, its last line end included.
QList<RebaseTodoEntry> todoEntriesFromLog(const QString &output)
{
    QList<RebaseTodoEntry> entries;
    const QStringList fields = output.split(QChar(0));
    for (qsizetype at = 0; at + 2 < fields.size(); at += 3) {
        const QString hash = trimSpacesAndTabs(fields.at(at));
        if (hash.isEmpty())
            continue;
        entries.append(RebaseTodoEntry{QUuid::createUuid(), RebaseAction::pick, hash, fields.at(at + 1), std::nullopt,
                                       std::nullopt, fields.at(at + 2)});
    }
    return entries;
}


// One pick per commit of the range, oldest first. Merges are left out as git's own todo does:
// picking a merge stops the rebase. The format names its fields, so no decoration that
// log.decorate would add joins them; the whole message comes along for the reword editor, which
// starts from it.
QList<RebaseTodoEntry> todoEntriesIn(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &range)
{
    return todoEntriesFromLog(exec.run(
        {u"log"_s, u"--no-merges"_s, u"--reverse"_s, u"-z"_s, u"--format=%h%x00%s%x00%B"_s, range}, repo.path));
}

// The full ref name of the branch checked out; empty for a detached HEAD.
QString checkedOutBranch(GitExecutorProtocol &exec, const RepoEntry &repo)
{
    try {
        return exec.run({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}, repo.path).trimmed();
    } catch (const GitServiceError &) {
        return QString();
    }
}

// The commit a name stands for, in full; empty when it names none.
QString commitNamed(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &name)
{
    try {
        return exec.run({u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, name + u"^{commit}"_s}, repo.path).trimmed();
    } catch (const GitServiceError &) {
        return QString();
    }
}

// The commits between the base and HEAD, read from the two commits found first, so the list is
// exactly that of the basis given with it.
RebaseListing listRebase(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &onto)
{
    RebaseBasis basis{checkedOutBranch(exec, repo), commitNamed(exec, repo, u"HEAD"_s), commitNamed(exec, repo, onto)};
    if (basis.tip.isEmpty() || basis.base.isEmpty()) {
        // git's own words for a base that names no commit.
        exec.run({u"rev-parse"_s, u"--verify"_s, onto + u"^{commit}"_s}, repo.path);
        exec.run({u"rev-parse"_s, u"--verify"_s, u"HEAD^{commit}"_s}, repo.path);
    }
    QList<RebaseTodoEntry> entries = todoEntriesIn(exec, repo, basis.base + u".."_s + basis.tip);
    return RebaseListing{std::move(basis), std::move(entries)};
}

QString shortBranchName(const QString &fullName)
{
    return fullName.startsWith(u"refs/heads/"_s) ? fullName.sliced(11) : QString();
}

// What has moved since the plan was listed, checked in the rebase's own turn; none when nothing
// has.
std::optional<InteractiveRebaseResult::Outdated> basisChange(GitExecutorProtocol &exec, const RepoEntry &repo,
                                                             const QString &onto, const RebaseBasis &basis)
{
    using Change = InteractiveRebaseResult::Outdated::Change;
    const QString branch = checkedOutBranch(exec, repo);
    const QString checkedOut = shortBranchName(branch);
    if (branch != basis.branch)
        return InteractiveRebaseResult::Outdated{Change::branchSwitched, checkedOut};
    const QString tip = commitNamed(exec, repo, u"HEAD"_s);
    if (tip != basis.tip) {
        bool onTop = false;
        try {
            exec.run({u"merge-base"_s, u"--is-ancestor"_s, basis.tip, tip}, repo.path);
            onTop = true;
        } catch (const GitServiceError &) {
        }
        return InteractiveRebaseResult::Outdated{onTop ? Change::newCommits : Change::rewritten, checkedOut};
    }
    if (commitNamed(exec, repo, onto) != basis.base)
        return InteractiveRebaseResult::Outdated{Change::baseMoved, checkedOut};
    return std::nullopt;
}

} // namespace

QFuture<RebaseResult> NativeGitService::rebase(const RepoEntry &repo, const QString &onto)
{
    Log::ops().debug("rebase: onto %s in %s", onto, repo.path);
    return queueRebase(repo, onto, std::nullopt);
}

QFuture<RebaseResult> NativeGitService::rebaseBranch(const RepoEntry &repo, const QString &onto, const QString &branch)
{
    Log::ops().debug("rebaseBranch: %s onto %s in %s", branch, onto, repo.path);
    if (auto failed = optionLikeFailure<RebaseResult>({branch}))
        return *failed;
    return queueRebase(repo, onto, branch);
}

QFuture<RebaseResult> NativeGitService::queueRebase(const RepoEntry &repo, const QString &onto,
                                                    const std::optional<QString> &branch)
{
    if (auto failed = optionLikeFailure<RebaseResult>({onto}))
        return *failed;
    return m_opRunner.serializedExecute<RebaseResult>(repo.path, [exec = m_executor, repo, onto, branch] {
        // Checked in the rebase's own turn; "git rebase <onto> <branch>" would check the branch
        // out instead of refusing.
        if (branch)
            requireCheckedOut(*exec, repo.path, *branch, u"rebased"_s);
        bool upToDate = false;
        const auto conflicts = runWithConflictRule(*exec, repo, [&] {
            upToDate = exec->run({u"rebase"_s, onto}, repo.path).contains(u"is up to date"_s);
        });
        // A plain rebase's stop carries no position: only the unmerged paths.
        if (conflicts)
            return RebaseResult::conflict(QString(), 0, 0, *conflicts);
        return upToDate ? RebaseResult::alreadyUpToDate() : RebaseResult::success();
    });
}

QFuture<QList<RebaseTodoEntry>> NativeGitService::rebaseTodoList(const RepoEntry &repo, const QString &onto)
{
    Log::ops().debug("rebaseTodoList: %s in %s", onto, repo.path);
    if (auto failed = optionLikeFailure<QList<RebaseTodoEntry>>({onto}))
        return *failed;
    return m_opRunner.serializedExecute<QList<RebaseTodoEntry>>(repo.path, [exec = m_executor, repo, onto] {
        return todoEntriesIn(*exec, repo, onto + u"..HEAD"_s);
    });
}

QFuture<RebaseListing> NativeGitService::rebaseListing(const RepoEntry &repo, const QString &onto)
{
    Log::ops().debug("rebaseListing: %s in %s", onto, repo.path);
    if (auto failed = optionLikeFailure<RebaseListing>({onto}))
        return *failed;
    return m_opRunner.serializedExecute<RebaseListing>(repo.path, [exec = m_executor, repo, onto] {
        return listRebase(*exec, repo, onto);
    });
}

QFuture<InteractiveRebaseResult> NativeGitService::interactiveRebase(const RepoEntry &repo, const RebasePlan &plan)
{
    Log::ops().debug("interactiveRebase: onto %s with %ld entries in %s", plan.onto, plan.entries.size(),
                     repo.path);
    if (auto failed = optionLikeFailure<InteractiveRebaseResult>({plan.onto}))
        return *failed;
    try {
        rejectPlansGitRefuses(plan.entries);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<InteractiveRebaseResult>(std::current_exception());
    }
    return m_opRunner.serializedExecute<InteractiveRebaseResult>(repo.path, [exec = m_executor, repo, plan] {
        // Checked in the rebase's own turn; the plan is then run onto the base commit listed,
        // never onto where the base's name points now.
        if (plan.basis) {
            if (const auto outdated = basisChange(*exec, repo, plan.onto, *plan.basis))
                return InteractiveRebaseResult(*outdated);
        }
        // Removed with everything in it when the block ends, whatever the outcome.
        QTemporaryDir folder(QDir::tempPath() + u"/tovik-rebase-XXXXXX"_s);
        if (!folder.isValid())
            throw FileSystemError(folder.errorString());

        const QString todoPath = folder.filePath(uniqueName(u"tovik-rebase-todo-"_s));
        writePrivateFile(todoPath, RebasePlan::todoText(plan.entries), ownerReadWrite);
        const QString sequenceEditorPath = folder.filePath(uniqueName(u"tovik-rebase-editor-"_s, u".sh"_s));
        writePrivateFile(sequenceEditorPath, sequenceEditorScript(todoPath), ownerAll);

        std::map<QString, QString> environment{{u"GIT_SEQUENCE_EDITOR"_s, shellQuoted(sequenceEditorPath)},
                                               {u"GIT_EDITOR"_s, u":"_s}};
        const QString rebaseFolder = rebaseFolderOf(repo);
        const std::map<QString, QString> messages =
            messagesByFullHash(*exec, repo, RebasePlan::rewordMessagesByCommit(plan.entries));
        if (!messages.empty()) {
            const QString messagesFolder = folder.filePath(u"messages"_s) + u'/';
            writeMessages(messagesFolder, messages);
            useRewordEditor(folder, rebaseFolder, messagesFolder, environment);
        }

        const QChar commentCharacter = commentCharacterFor(plan.entries);
        const QStringList args{u"-c"_s, u"core.commentChar="_s + commentCharacter, u"rebase"_s, u"--interactive"_s,
                               plan.basis ? plan.basis->base : plan.onto};
        // A rebase folder that was there before belongs to another rebase, never to this plan.
        const bool rebaseBefore = QFileInfo::exists(rebaseFolder);
        InteractiveRebaseResult result =
            runRebaseStep(*exec, repo, [&] { exec->run(args, repo.path, environment); }, GitFailure::stopState);
        if (!rebaseBefore && QFileInfo::exists(rebaseFolder))
            keepPlan(rebaseFolder, commentCharacter, messages);
        return result;
    });
}

QFuture<InteractiveRebaseResult> NativeGitService::rebaseContinue(const RepoEntry &repo)
{
    Log::ops().debug("rebaseContinue: %s", repo.path);
    return m_opRunner.serializedExecute<InteractiveRebaseResult>(repo.path, [exec = m_executor, repo] {
        return resumeRebase(*exec, repo, u"--continue"_s);
    });
}

QFuture<InteractiveRebaseResult> NativeGitService::rebaseSkip(const RepoEntry &repo)
{
    Log::ops().debug("rebaseSkip: %s", repo.path);
    return m_opRunner.serializedExecute<InteractiveRebaseResult>(repo.path, [exec = m_executor, repo] {
        return resumeRebase(*exec, repo, u"--skip"_s);
    });
}
