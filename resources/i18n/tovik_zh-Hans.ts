<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Tovik</name>
    <message><source>File</source><translation>文件</translation></message>
    <message><source>Open Repository…</source><translation>打开仓库…</translation></message>
    <message><source>Settings…</source><translation>设置…</translation></message>
    <message><source>Quit</source><translation>退出</translation></message>
    <message><source>Workspace</source><translation>工作区</translation></message>
    <message><source>Search Git History…</source><translation>搜索 Git 历史…</translation></message>
    <message><source>Fetch</source><translation>获取</translation></message>
    <message><source>Pull</source><translation>拉取</translation></message>
    <message><source>Push</source><translation>推送</translation></message>
    <message><source>New Branch…</source><translation>新建分支…</translation></message>
    <message><source>New Tag…</source><translation>新建标签…</translation></message>
    <message><source>Stash Changes…</source><translation>储藏更改…</translation></message>
    <message><source>Help</source><translation>帮助</translation></message>
    <message><source>About Tovik</source><translation>关于 Tovik</translation></message>
    <message><source>Check for Updates…</source><translation>检查更新…</translation></message>
    <message><source>Open Repository</source><translation>打开仓库</translation></message>
    <message><source>Settings</source><translation>设置</translation></message>
    <message><source>Search Git History</source><translation>搜索 Git 历史</translation></message>
    <message><source>New Branch</source><translation>新建分支</translation></message>
    <message><source>New Tag</source><translation>新建标签</translation></message>
    <message><source>Stash Changes</source><translation>储藏更改</translation></message>
    <message><source>Pick</source><translation>选取</translation></message>
    <message><source>Reword</source><translation>改写说明</translation></message>
    <message><source>Edit</source><translation>编辑</translation></message>
    <message><source>Squash</source><translation>压缩</translation></message>
    <message><source>Fixup</source><translation>修正</translation></message>
    <message><source>Drop</source><translation>丢弃</translation></message>
    <message><source>Exec</source><translation>执行</translation></message>
    <message><source>Pull conflict in %d file(s)</source><translation>拉取时 %d 个文件有冲突</translation></message>
    <message><source>Checkout '%@'</source><translation>检出“%@”</translation></message>
    <message><source>Fast-forward to '%@'</source><translation>快进到“%@”</translation></message>
    <message><source>Push '%@' to '%@'</source><translation>推送“%@”到“%@”</translation></message>
    <message><source>Merge into '%@'</source><translation>合并到“%@”</translation></message>
    <message><source>Rebase on '%@'</source><translation>变基到“%@”</translation></message>
    <message><source>Interactively Rebase on '%@'</source><translation>交互式变基到“%@”</translation></message>
    <message><source>New Branch...</source><translation>新建分支...</translation></message>
    <message><source>New Tag...</source><translation>新建标签...</translation></message>
    <message><source>Rename '%@'...</source><translation>重命名“%@”...</translation></message>
    <message><source>Delete '%@'</source><translation>删除“%@”</translation></message>
    <message><source>Copy Branch Name</source><translation>复制分支名</translation></message>
    <message><source>Pull '%@'</source><translation>拉取“%@”</translation></message>
    <message><source>Unstage Selected</source><translation>取消暂存所选</translation></message>
    <message><source>Stage Selected</source><translation>暂存所选</translation></message>
    <message><source>Unstage All</source><translation>全部取消暂存</translation></message>
    <message><source>Stage All</source><translation>全部暂存</translation></message>
    <message><source>Are you sure you want to discard all changes to "%@"? This cannot be undone.</source><translation>确定要丢弃对“%@”的所有更改吗？此操作无法撤销。</translation></message>
    <message><source>Discard Untracked File</source><translation>丢弃未跟踪的文件</translation></message>
    <message><source>Discard "%@"</source><translation>丢弃“%@”</translation></message>
    <message><source>Are you sure you want to delete "%@"? This cannot be undone.</source><translation>确定要删除“%@”吗？此操作无法撤销。</translation></message>
    <message><source>Amend and Push</source><translation>修补并推送</translation></message>
    <message><source>Amend Previous Commit</source><translation>修补上一个提交</translation></message>
    <message><source>Commit and Push</source><translation>提交并推送</translation></message>
    <message><source>Commit</source><translation>提交</translation></message>
    <message><source>No staged files to commit</source><translation>没有已暂存的文件可提交</translation></message>
    <message><source>Amending commit…</source><translation>正在修补提交…</translation></message>
    <message><source>Committing…</source><translation>正在提交…</translation></message>
    <message><source>Commit failed: %@</source><translation>提交失败：%@</translation></message>
    <message><source>Committed successfully</source><translation>提交成功</translation></message>
    <message><source>Pushing…</source><translation>正在推送…</translation></message>
    <message><source>Push failed; your commit was saved locally: %@</source><translation>推送失败；你的提交已保存在本地：%@</translation></message>
    <message><source>Committed and pushed</source><translation>已提交并推送</translation></message>
    <message><source>Amend-push cancelled; your amended commit is saved locally and requires a force push to publish</source><translation>已取消修补推送；修补后的提交已保存在本地，发布需要强制推送</translation></message>
    <message><source>Conflict at step %d/%d in %d file(s)</source><translation>第 %d/%d 步有冲突，涉及 %d 个文件</translation></message>
    <message><source>Paused at step %d/%d; amend and continue</source><translation>已暂停在第 %d/%d 步；修补后继续</translation></message>
    <message><source>Rebase paused; amend and continue</source><translation>变基已暂停；修补后继续</translation></message>
    <message><source>Rebase completed</source><translation>变基已完成</translation></message>
    <message><source>Failed to update .gitignore</source><translation>无法更新 .gitignore</translation></message>
    <message><source>Failed to update .gitignore: %@</source><translation>无法更新 .gitignore：%@</translation></message>
    <message><source>The name of “%@” is not valid UTF-8, so it cannot be passed to git. Rename the file to act on it alone.</source><translation>“%@”的名称不是有效的 UTF-8，无法传给 git。请重命名该文件后再单独操作它。</translation></message>
    <message><source>The repository cannot be read</source><translation>无法读取此仓库</translation></message>
    <message><source>The tab comes back by itself as soon as the repository can be read again.</source><translation>仓库可以再次读取后，此标签页会自动恢复。</translation></message>
    <message><source>Failed to delete file: %@</source><translation>无法删除文件：%@</translation></message>
    <message><source>Failed to discard %d file(s)</source><translation>无法丢弃 %d 个文件</translation></message>
    <message><source>Failed to discard %d file(s): %@</source><translation>无法丢弃 %d 个文件：%@</translation></message>
    <message><source>Enter a full path beginning with / or ~/.</source><translation>请输入以 / 或 ~/ 开头的完整路径。</translation></message>
    <message><source>This repository is empty. Tovik will create a %@ file, commit with "%@", and push to the remote. You can change these in Settings → General.</source><translation>此仓库为空。Tovik 将创建 %@ 文件，以“%@”提交，并推送到远程。你可以在“设置 → 通用”中更改这些内容。</translation></message>
    <message><source>This conflict cannot be resolved as text. Use Accept Ours or Accept Theirs in the changes list.</source><translation>此冲突无法按文本解决。请在更改列表中使用“接受我们的”或“接受他们的”。</translation></message>
    <message><source>This file could not be read as UTF-8 text.</source><translation>无法将此文件读取为 UTF-8 文本。</translation></message>
    <message><source>This file could not be read: %@</source><translation>无法读取此文件：%@</translation></message>
    <message><source>This file is missing from the working tree.</source><translation>工作区中缺少此文件。</translation></message>
    <message><source>No conflicted file can be merged as text. Use Accept Ours or Accept Theirs in the changes list.</source><translation>没有可按文本合并的冲突文件。请在更改列表中使用“接受我们的”或“接受他们的”。</translation></message>
    <message><source>The conflict is not loaded, so nothing was saved.</source><translation>冲突尚未加载，因此未保存任何内容。</translation></message>
    <message><source>Remove conflict markers before saving.</source><translation>保存前请删除冲突标记。</translation></message>
    <message><source>“%@” was saved and staged: its save had already started when Cancel was pressed.</source><translation>“%@”已保存并暂存：按下“取消”时，保存已经开始。</translation></message>
    <message><source>Graph</source><translation>图形</translation></message>
    <message><source>Branch / Tag</source><translation>分支 / 标签</translation></message>
    <message><source>Commit Message</source><translation>提交说明</translation></message>
    <message><source>Author</source><translation>作者</translation></message>
    <message><source>Hash</source><translation>哈希</translation></message>
    <message><source>Date</source><translation>日期</translation></message>
    <message><source>Rebase onto "%@" (%d commits)</source><translation>变基到“%@”（%d 个提交）</translation></message>
    <message><source>Shell command</source><translation>Shell 命令</translation></message>
    <message><source>Commit %@: %@, action: %@</source><translation>提交 %@：%@，操作：%@</translation></message>
    <message><source>Creating branch '%@'…</source><translation>正在创建分支“%@”…</translation></message>
    <message><source>Your changes were auto-stashed before the failed operation. Reapply from the Stash section to recover them.</source><translation>失败的操作之前已自动储藏你的更改。请在“储藏”部分重新应用以恢复它们。</translation></message>
    <message><source>Branch '%@' was created, but checkout failed. Your changes are on the stash stack; reapply from the Stash section.</source><translation>已创建分支“%@”，但检出失败。你的更改在储藏栈中；请在“储藏”部分重新应用。</translation></message>
    <message><source>Created and checked out '%@'</source><translation>已创建并检出“%@”</translation></message>
    <message><source>Created branch '%@'</source><translation>已创建分支“%@”</translation></message>
    <message><source>Branch created, but your changes are still on the stash stack. Reapply from the Stash section. (%@)</source><translation>分支已创建，但你的更改仍在储藏栈中。请在“储藏”部分重新应用。（%@）</translation></message>
    <message><source>Stash reapplied with conflicts in %d file(s). Resolve before continuing.</source><translation>已重新应用储藏，但 %d 个文件有冲突。请先解决再继续。</translation></message>
    <message><source>Pulled (fast-forward)</source><translation>已拉取（快进）</translation></message>
    <message><source>Pulled (merge)</source><translation>已拉取（合并）</translation></message>
    <message><source>Pulled (rebase)</source><translation>已拉取（变基）</translation></message>
    <message><source>Already up to date</source><translation>已是最新</translation></message>
    <message><source>Fetching from %@…</source><translation>正在从 %@ 获取…</translation></message>
    <message><source>Fetched from %@</source><translation>已从 %@ 获取</translation></message>
    <message><source>Pulling from %@…</source><translation>正在从 %@ 拉取…</translation></message>
    <message><source>Force pushing…</source><translation>正在强制推送…</translation></message>
    <message><source>Nothing to stash; working tree is clean</source><translation>没有可储藏的内容；工作区是干净的</translation></message>
    <message><source>Stashing changes…</source><translation>正在储藏更改…</translation></message>
    <message><source>Stash failed: %@</source><translation>储藏失败：%@</translation></message>
    <message><source>Changes stashed</source><translation>更改已储藏</translation></message>
    <message><source>Popping stash…</source><translation>正在弹出储藏…</translation></message>
    <message><source>Stash pop failed: %@</source><translation>弹出储藏失败：%@</translation></message>
    <message><source>Nothing was discarded: “%@” has no unstaged changes</source><translation>未丢弃任何内容：“%@”没有未暂存的更改</translation></message>
    <message><source>Nothing to discard: the working tree has no changes</source><translation>没有可丢弃的内容：工作区没有更改</translation></message>
    <message><source>Nothing was discarded: “%@” is not tracked</source><translation>未丢弃任何内容：“%@”未被跟踪</translation></message>
    <message><source>Nothing was deleted: “%@” is now a folder</source><translation>未删除任何内容：“%@”现在是一个文件夹</translation></message>
    <message><source>Discarded %d file(s). %d file(s) changed since you were asked were kept.</source><translation>已丢弃 %d 个文件。询问之后有更改的 %d 个文件已保留。</translation></message>
    <message><source>Nothing was discarded: %d file(s) changed since you were asked were kept</source><translation>未丢弃任何内容：询问之后有更改的 %d 个文件已保留</translation></message>
    <message><source>Nothing was discarded and branch '%@' was not created: more files have uncommitted changes than when you were asked. Create the branch again to be asked about them.</source><translation>未丢弃任何内容，也未创建分支“%@”：有未提交更改的文件比询问时更多。请重新创建该分支，以便就这些更改再次询问。</translation></message>
    <message><source>Nothing was reset: “%@” is no longer checked out</source><translation>未重置任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was reset: “%@” has been checked out since you were asked</source><translation>未重置任何内容：询问之后已检出“%@”</translation></message>
    <message><source>Nothing was reset: “%@” has new commits since you were asked</source><translation>未重置任何内容：询问之后“%@”有了新的提交</translation></message>
    <message><source>Nothing was reset: HEAD has moved since you were asked</source><translation>未重置任何内容：询问之后 HEAD 已移动</translation></message>
    <message><source>Nothing was cherry-picked: “%@” is no longer checked out</source><translation>未拣选任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was cherry-picked: “%@” has been checked out since you were asked</source><translation>未拣选任何内容：询问之后已检出“%@”</translation></message>
    <message><source>Nothing was reverted: “%@” is no longer checked out</source><translation>未还原任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was reverted: “%@” has been checked out since you were asked</source><translation>未还原任何内容：询问之后已检出“%@”</translation></message>
    <message><source>Nothing was discarded and branch '%@' was not created: a branch named '%@' already exists</source><translation>未丢弃任何内容，也未创建分支“%@”：已存在名为“%@”的分支</translation></message>
    <message><source>Nothing was stashed and branch '%@' was not created: a branch named '%@' already exists</source><translation>未储藏任何内容，也未创建分支“%@”：已存在名为“%@”的分支</translation></message>
    <message><source>Nothing was discarded and branch '%@' was not created: it is not a valid branch name</source><translation>未丢弃任何内容，也未创建分支“%@”：它不是有效的分支名称</translation></message>
    <message><source>Nothing was stashed and branch '%@' was not created: it is not a valid branch name</source><translation>未储藏任何内容，也未创建分支“%@”：它不是有效的分支名称</translation></message>
    <message><source>Stash pop conflict in %d file(s)</source><translation>弹出储藏时 %d 个文件有冲突</translation></message>
    <message><source>Stash popped</source><translation>储藏已弹出</translation></message>
    <message><source>Creating tag '%@'…</source><translation>正在创建标签“%@”…</translation></message>
    <message><source>Tag creation failed: %@</source><translation>创建标签失败：%@</translation></message>
    <message><source>Created tag '%@'</source><translation>已创建标签“%@”</translation></message>
    <message><source>Search timed out; try a simpler pattern</source><translation>搜索超时；请尝试更简单的模式</translation></message>
    <message><source>CURRENT BRANCH</source><translation>当前分支</translation></message>
    <message><source>LOCAL</source><translation>本地</translation></message>
    <message><source>REMOTE</source><translation>远程</translation></message>
    <message><source>TAGS</source><translation>标签</translation></message>
    <message><source>STASHES</source><translation>储藏</translation></message>
    <message><source>No matches</source><translation>无匹配项</translation></message>
    <message><source>No stashes</source><translation>没有储藏</translation></message>
    <message><source>Stash changes to save work in progress without committing.</source><translation>储藏更改可在不提交的情况下保存进行中的工作。</translation></message>
    <message><source>No branches, tags, or stashes match your query.</source><translation>没有与查询匹配的分支、标签或储藏。</translation></message>
    <message><source>No blame data available</source><translation>没有可用的追溯信息</translation></message>
    <message><source>Done</source><translation>完成</translation></message>
    <message><source>Blame: %@</source><translation>追溯：%@</translation></message>
    <message><source>Amend</source><translation>修补</translation></message>
    <message><source>Commit subject</source><translation>提交标题</translation></message>
    <message><source>Description (optional)</source><translation>描述（可选）</translation></message>
    <message><source>Push is disabled during merge/rebase/cherry-pick</source><translation>合并、变基或拣选期间无法推送</translation></message>
    <message><source>%lld/72</source><translation>%lld/72</translation></message>
    <message><source>Force Push Required</source><translation>需要强制推送</translation></message>
    <message><source>The commit you're amending was already pushed. Pushing will require a force push, which can discard a colleague's work. Continue?</source><translation>你正在修补的提交已被推送。推送将需要强制推送，这可能会丢弃同事的工作。是否继续？</translation></message>
    <message><source>Continue</source><translation>继续</translation></message>
    <message><source>Display Mode</source><translation>显示模式</translation></message>
    <message><source>List</source><translation>列表</translation></message>
    <message><source>Tree</source><translation>树</translation></message>
    <message><source>Discard All</source><translation>全部丢弃</translation></message>
    <message><source>Hide filter</source><translation>隐藏筛选</translation></message>
    <message><source>Filter changes</source><translation>筛选更改</translation></message>
    <message><source>Filter changes...</source><translation>筛选更改...</translation></message>
    <message><source>Discard All Changes</source><translation>丢弃所有更改</translation></message>
    <message><source>Are you sure you want to discard all changes? This cannot be undone.</source><translation>确定要丢弃所有更改吗？此操作无法撤销。</translation></message>
    <message><source>Discarding all changes…</source><translation>正在丢弃所有更改…</translation></message>
    <message><source>Discard Changes</source><translation>丢弃更改</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Discard</source><translation>丢弃</translation></message>
    <message><source>This file is untracked. It cannot be restored by git. Choose how to discard it:</source><translation>此文件未被跟踪，git 无法恢复它。请选择丢弃方式：</translation></message>
    <message><source>Delete File</source><translation>删除文件</translation></message>
    <message><source>Stash File</source><translation>储藏文件</translation></message>
    <message><source>Staging…</source><translation>正在暂存…</translation></message>
    <message><source>Unstaging…</source><translation>正在取消暂存…</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>Could not copy to clipboard</source><translation>无法复制到剪贴板</translation></message>
    <message><source>Could not reveal file in File Manager</source><translation>无法在文件管理器中显示文件</translation></message>
    <message><source>Could not open file in default editor</source><translation>无法在默认编辑器中打开文件</translation></message>
    <message><source>Open Merge Editor</source><translation>打开合并编辑器</translation></message>
    <message><source>Skip</source><translation>跳过</translation></message>
    <message><source>Abort</source><translation>中止</translation></message>
    <message><source>Abort Merge</source><translation>中止合并</translation></message>
    <message><source>Abort Rebase</source><translation>中止变基</translation></message>
    <message><source>Abort Cherry-pick</source><translation>中止拣选</translation></message>
    <message><source>Abort Revert</source><translation>中止还原</translation></message>
    <message><source>This will discard all conflict resolutions and return to the previous state. This cannot be undone.</source><translation>这将丢弃所有冲突解决结果并回到之前的状态。此操作无法撤销。</translation></message>
    <message><source>No history found</source><translation>未找到历史</translation></message>
    <message><source>History: %@</source><translation>历史：%@</translation></message>
    <message><source>%d commits</source><translation>%d 个提交</translation></message>
    <message><source>Unstage %d</source><translation>取消暂存 %d 项</translation></message>
    <message><source>Unstage</source><translation>取消暂存</translation></message>
    <message><source>Stage %d</source><translation>暂存 %d 项</translation></message>
    <message><source>Stage</source><translation>暂存</translation></message>
    <message><source>Unstage Selected (%d)</source><translation>取消暂存所选（%d）</translation></message>
    <message><source>Stage Selected (%d)</source><translation>暂存所选（%d）</translation></message>
    <message><source>Ignore This File</source><translation>忽略此文件</translation></message>
    <message><source>Stash This File</source><translation>储藏此文件</translation></message>
    <message><source>Accept Ours (Current Branch)</source><translation>接受我们的（当前分支）</translation></message>
    <message><source>Accept Theirs (Incoming)</source><translation>接受他们的（传入）</translation></message>
    <message><source>Accept Ours (Branch Rebased Onto)</source><translation>接受我们的（变基目标分支）</translation></message>
    <message><source>Accept Theirs (Commit Being Replayed)</source><translation>接受他们的（正在重放的提交）</translation></message>
    <message><source>Blame This File</source><translation>追溯此文件</translation></message>
    <message><source>History of This File</source><translation>此文件的历史</translation></message>
    <message><source>Copy Path</source><translation>复制路径</translation></message>
    <message><source>Show in File Manager</source><translation>在文件管理器中显示</translation></message>
    <message><source>Open in Default Editor</source><translation>在默认编辑器中打开</translation></message>
    <message><source>Delete This File</source><translation>删除此文件</translation></message>
    <message><source>Enter a name for this stash, or leave empty for default</source><translation>输入此储藏的名称，或留空使用默认名称</translation></message>
    <message><source>Stash</source><translation>储藏</translation></message>
    <message><source>Stash name</source><translation>储藏名称</translation></message>
    <message><source>Cancel stash</source><translation>取消储藏</translation></message>
    <message><source>Confirm stash</source><translation>确认储藏</translation></message>
    <message><source>Open in Text Editor</source><translation>在文本编辑器中打开</translation></message>
    <message><source>Save &amp; Stage</source><translation>保存并暂存</translation></message>
    <message><source>Try Save Again</source><translation>再次尝试保存</translation></message>
    <message><source>Loading conflict…</source><translation>正在加载冲突…</translation></message>
    <message><source>Retry</source><translation>重试</translation></message>
    <message><source>Hand-edit mode: your edits will be written verbatim on Save.</source><translation>手动编辑模式：保存时将原样写入你的编辑。</translation></message>
    <message><source>Conflict %d of %d</source><translation>第 %d 个冲突，共 %d 个</translation></message>
    <message><source>Commit %@ on HEAD</source><translation>HEAD 上的提交 %@</translation></message>
    <message><source>Commit %@ on MERGE_HEAD</source><translation>MERGE_HEAD 上的提交 %@</translation></message>
    <message><source>Rebasing onto commit %@ (HEAD)</source><translation>正在变基到提交 %@（HEAD）</translation></message>
    <message><source>Commit %@ of %@ being replayed</source><translation>正在重放提交 %@（来自 %@）</translation></message>
    <message><source>Commit %@ being replayed</source><translation>正在重放提交 %@</translation></message>
    <message><source>Commit %@ being cherry-picked</source><translation>正在拣选提交 %@</translation></message>
    <message><source>Commit %@ being reverted</source><translation>正在还原提交 %@</translation></message>
    <message><source>Back to Merge View</source><translation>返回合并视图</translation></message>
    <message><source>Output</source><translation>输出</translation></message>
    <message><source>&lt; Prev</source><translation>&lt; 上一个</translation></message>
    <message><source>Next &gt;</source><translation>下一个 &gt;</translation></message>
    <message><source>Git Credential Request</source><translation>Git 凭据请求</translation></message>
    <message><source>OK</source><translation>好</translation></message>
    <message><source>Cancel credential request</source><translation>取消凭据请求</translation></message>
    <message><source>Submit credential</source><translation>提交凭据</translation></message>
    <message><source>Enter password</source><translation>输入密码</translation></message>
    <message><source>Enter value</source><translation>输入值</translation></message>
    <message><source>Password field</source><translation>密码栏</translation></message>
    <message><source>Credential input field</source><translation>凭据输入栏</translation></message>
    <message><source>Hide password</source><translation>隐藏密码</translation></message>
    <message><source>Reveal password</source><translation>显示密码</translation></message>
    <message><source>Toggle appearance</source><translation>切换外观</translation></message>
    <message><source>Appearance: %@</source><translation>外观：%@</translation></message>
    <message><source>%@. %@</source><translation>%@。%@</translation></message>
    <message><source>%@: %@</source><translation>%@：%@</translation></message>
    <message><source>selected</source><translation>已选择</translation></message>
    <message><source>not selected</source><translation>未选择</translation></message>
    <message><source>Preview mode</source><translation>预览模式</translation></message>
    <message><source>System</source><translation>跟随系统</translation></message>
    <message><source>Light</source><translation>浅色</translation></message>
    <message><source>Dark</source><translation>深色</translation></message>
    <message><source>File too large to display</source><translation>文件太大，无法显示</translation></message>
    <message><source>Preview not supported</source><translation>不支持预览</translation></message>
    <message><source>Show Anyway</source><translation>仍然显示</translation></message>
    <message><source>Load and display this large file</source><translation>加载并显示此大文件</translation></message>
    <message><source>Files over %@ cannot be displayed</source><translation>无法显示超过 %@ 的文件</translation></message>
    <message><source>.%@ files cannot be displayed</source><translation>无法显示 .%@ 文件</translation></message>
    <message><source>Binary file</source><translation>二进制文件</translation></message>
    <message><source>Its content is not text and cannot be displayed</source><translation>其内容不是文本，无法显示</translation></message>
    <message><source>Failed to load diff</source><translation>无法加载差异</translation></message>
    <message><source>Loading diff...</source><translation>正在加载差异...</translation></message>
    <message><source>No changes to show</source><translation>没有可显示的更改</translation></message>
    <message><source>Discard Changes?</source><translation>丢弃更改？</translation></message>
    <message><source>This hunk's changes will be permanently lost.</source><translation>此区块的更改将永久丢失。</translation></message>
    <message><source>Hunk Action Failed</source><translation>区块操作失败</translation></message>
    <message><source>Nothing was staged: “%@” no longer has this hunk among its unstaged changes</source><translation>未暂存任何内容：“%@”的未暂存更改中已没有此区块</translation></message>
    <message><source>Nothing was unstaged: “%@” no longer has this hunk among its staged changes</source><translation>未取消暂存任何内容：“%@”的已暂存更改中已没有此区块</translation></message>
    <message><source>Nothing was discarded: “%@” no longer has this hunk among its unstaged changes</source><translation>未丢弃任何内容：“%@”的未暂存更改中已没有此区块</translation></message>
    <message><source>Unified diff</source><translation>统一差异</translation></message>
    <message><source>Side-by-side diff</source><translation>并排差异</translation></message>
    <message><source>Full file view</source><translation>完整文件视图</translation></message>
    <message><source>Render as markdown</source><translation>渲染为 Markdown</translation></message>
    <message><source>Close diff</source><translation>关闭差异</translation></message>
    <message><source>Show changes only</source><translation>仅显示更改</translation></message>
    <message><source>Show full file</source><translation>显示完整文件</translation></message>
    <message><source>Loading file...</source><translation>正在加载文件...</translation></message>
    <message><source>Loading image...</source><translation>正在加载图像...</translation></message>
    <message><source>Failed to load image</source><translation>无法加载图像</translation></message>
    <message><source>Untracked folder</source><translation>未跟踪的文件夹</translation></message>
    <message><source>(empty directory)</source><translation>（空目录）</translation></message>
    <message><source>%lld item(s); not yet tracked by git.</source><translation>%lld 项；尚未被 git 跟踪。</translation></message>
    <message><source>Copy Commit Hash</source><translation>复制提交哈希</translation></message>
    <message><source>Copy Commit Message</source><translation>复制提交说明</translation></message>
    <message><source>Create Branch from Here...</source><translation>从此处创建分支...</translation></message>
    <message><source>Create Tag Here...</source><translation>在此处创建标签...</translation></message>
    <message><source>Cherry-pick %@</source><translation>拣选 %@</translation></message>
    <message><source>Revert %@</source><translation>还原 %@</translation></message>
    <message><source>Reset to %@...</source><translation>重置到 %@...</translation></message>
    <message><source>Soft: keep all changes staged</source><translation>软重置：保留所有更改为已暂存</translation></message>
    <message><source>Mixed: keep changes unstaged</source><translation>混合重置：保留更改为未暂存</translation></message>
    <message><source>Hard: discard all changes</source><translation>硬重置：丢弃所有更改</translation></message>
    <message><source>Search commits...</source><translation>搜索提交...</translation></message>
    <message><source>Scope</source><translation>范围</translation></message>
    <message><source>Previous match</source><translation>上一个匹配</translation></message>
    <message><source>Next match</source><translation>下一个匹配</translation></message>
    <message><source>No results</source><translation>没有结果</translation></message>
    <message><source>Close search</source><translation>关闭搜索</translation></message>
    <message><source>%lld of %lld</source><translation>第 %lld 个，共 %lld 个</translation></message>
    <message><source>Parents:</source><translation>父提交：</translation></message>
    <message><source>Copy</source><translation>复制</translation></message>
    <message><source>Commit: %@</source><translation>提交：%@</translation></message>
    <message><source>Filter files…</source><translation>筛选文件…</translation></message>
    <message><source>Loading file changes...</source><translation>正在加载文件更改...</translation></message>
    <message><source>%d file(s)</source><translation>%d 个文件</translation></message>
    <message><source>Search</source><translation>搜索</translation></message>
    <message><source>Sort A→Z</source><translation>排序 A→Z</translation></message>
    <message><source>Sort Z→A</source><translation>排序 Z→A</translation></message>
    <message><source>List view</source><translation>列表视图</translation></message>
    <message><source>Tree view</source><translation>树状视图</translation></message>
    <message><source>Go to Changes</source><translation>转到更改</translation></message>
    <message><source>%d file(s) changed</source><translation>%d 个文件已更改</translation></message>
    <message><source>%lld.</source><translation>%lld.</translation></message>
    <message><source>•</source><translation>•</translation></message>
    <message><source>Command</source><translation>命令</translation></message>
    <message><source>Remove exec step</source><translation>移除执行步骤</translation></message>
    <message><source>Exec command must be one line</source><translation>执行命令必须为单行</translation></message>
    <message><source>Interactive Rebase</source><translation>交互式变基</translation></message>
    <message><source>Autosquash</source><translation>自动压缩</translation></message>
    <message><source>Add Exec</source><translation>添加执行</translation></message>
    <message><source>Start Rebase</source><translation>开始变基</translation></message>
    <message><source>Rearrange fixup!/squash! commits next to their targets</source><translation>将 fixup!/squash! 提交移到其目标提交旁</translation></message>
    <message><source>Autosquash fixup and squash commits</source><translation>自动压缩 fixup 和 squash 提交</translation></message>
    <message><source>Add a shell command to run between steps</source><translation>添加在步骤之间运行的 shell 命令</translation></message>
    <message><source>Add exec step</source><translation>添加执行步骤</translation></message>
    <message><source>Cancel rebase</source><translation>取消变基</translation></message>
    <message><source>Start interactive rebase</source><translation>开始交互式变基</translation></message>
    <message><source>The first commit cannot be squashed or fixed up: there is no earlier commit in the rebase to combine it with.</source><translation>第一个提交不能压缩或修正：变基中没有更早的提交可与之合并。</translation></message>
    <message><source>Action for commit %@</source><translation>提交 %@ 的操作</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>Edit Commit Message</source><translation>编辑提交说明</translation></message>
    <message><source>New commit message</source><translation>新的提交说明</translation></message>
    <message><source>Cancel editing message</source><translation>取消编辑说明</translation></message>
    <message><source>Save new message</source><translation>保存新说明</translation></message>
    <message><source>Version %@ (%@)</source><translation>版本 %@（%@）</translation></message>
    <message><source>Acknowledgements</source><translation>致谢</translation></message>
    <message><source>Open source credits unavailable.</source><translation>开源致谢信息不可用。</translation></message>
    <message><source>Appearance</source><translation>外观</translation></message>
    <message><source>Theme</source><translation>主题</translation></message>
    <message><source>Custom Themes</source><translation>自定义主题</translation></message>
    <message><source>No custom themes installed.</source><translation>未安装自定义主题。</translation></message>
    <message><source>Import Theme...</source><translation>导入主题...</translation></message>
    <message><source>Font Size</source><translation>字号</translation></message>
    <message><source>Size Adjustment</source><translation>大小调整</translation></message>
    <message><source>Preview:</source><translation>预览：</translation></message>
    <message><source>Body text</source><translation>正文</translation></message>
    <message><source>Caption</source><translation>说明文字</translation></message>
    <message><source>let code = 42</source><translation>let code = 42</translation></message>
    <message><source>Monospaced Font</source><translation>等宽字体</translation></message>
    <message><source>Code Font</source><translation>代码字体</translation></message>
    <message><source>func hello() { return 42 }</source><translation>func hello() { return 42 }</translation></message>
    <message><source>Interface Font</source><translation>界面字体</translation></message>
    <message><source>UI Font</source><translation>界面字体</translation></message>
    <message><source>%@%lldpt</source><translation>%@%lldpt</translation></message>
    <message><source>Remove theme %@</source><translation>移除主题 %@</translation></message>
    <message><source>Auto-Prune</source><translation>自动修剪</translation></message>
    <message><source>Hyphen (-)</source><translation>连字符（-）</translation></message>
    <message><source>Underscore (_)</source><translation>下划线（_）</translation></message>
    <message><source>Dot (.)</source><translation>点（.）</translation></message>
    <message><source>%lld MB</source><translation>%lld MB</translation></message>
    <message><source>%lldK lines</source><translation>%lldK 行</translation></message>
    <message><source>Language</source><translation>语言</translation></message>
    <message><source>Auto-Fetch Interval (min)</source><translation>自动获取间隔（分钟）</translation></message>
    <message><source>Branch Creation</source><translation>创建分支</translation></message>
    <message><source>Replace spaces with</source><translation>将空格替换为</translation></message>
    <message><source>Clone &amp; Init</source><translation>克隆与初始化</translation></message>
    <message><source>Init commit message</source><translation>初始提交说明</translation></message>
    <message><source>Init commit description</source><translation>初始提交描述</translation></message>
    <message><source>Initial file for empty repos</source><translation>空仓库的初始文件</translation></message>
    <message><source>Diff</source><translation>差异</translation></message>
    <message><source>Large file threshold</source><translation>大文件阈值</translation></message>
    <message><source>Large file line limit</source><translation>大文件行数上限</translation></message>
    <message><source>Unavailable</source><translation>不可用</translation></message>
    <message><source>Git Instance</source><translation>Git 实例</translation></message>
    <message><source>User Name</source><translation>用户名</translation></message>
    <message><source>User Email</source><translation>用户邮箱</translation></message>
    <message><source>Default Branch</source><translation>默认分支</translation></message>
    <message><source>SSH Command</source><translation>SSH 命令</translation></message>
    <message><source>Global Excludes</source><translation>全局排除文件</translation></message>
    <message><source>Git Binary</source><translation>Git 程序</translation></message>
    <message><source>Identity</source><translation>身份</translation></message>
    <message><source>Defaults</source><translation>默认值</translation></message>
    <message><source>SSH</source><translation>SSH</translation></message>
    <message><source>Detecting...</source><translation>正在检测...</translation></message>
    <message><source>Custom...</source><translation>自定义...</translation></message>
    <message><source>%@ was not found</source><translation>未找到 %@</translation></message>
    <message><source>Select a git executable</source><translation>选择 git 可执行文件</translation></message>
    <message><source>Reset</source><translation>重置</translation></message>
    <message><source>Press keys…</source><translation>请按键…</translation></message>
    <message><source>Record</source><translation>录制</translation></message>
    <message><source>Shortcuts</source><translation>快捷键</translation></message>
    <message><source>Recording cancelled: the shortcut is unchanged.</source><translation>已取消录制：快捷键未更改。</translation></message>
    <message><source>Reset All</source><translation>全部重置</translation></message>
    <message><source>%@ is already the shortcut of %@; choose another.</source><translation>%@ 已是“%@”的快捷键；请另选一个。</translation></message>
    <message><source>Browse</source><translation>浏览</translation></message>
    <message><source>General</source><translation>通用</translation></message>
    <message><source>Git</source><translation>Git</translation></message>
    <message><source>Signing</source><translation>签名</translation></message>
    <message><source>Keyboard</source><translation>键盘</translation></message>
    <message><source>Apply</source><translation>应用</translation></message>
    <message><source>Your git email (%@) does not match the signing key email (%@). Commits may appear unverified on GitHub.

"Update Email" will set your git email to %@.</source><translation>你的 git 邮箱（%@）与签名密钥的邮箱（%@）不一致。提交在 GitHub 上可能显示为未验证。

“更新邮箱”会将你的 git 邮箱设为 %@。</translation></message>
    <message><source>Signing Identity Mismatch</source><translation>签名身份不一致</translation></message>
    <message><source>Update Email</source><translation>更新邮箱</translation></message>
    <message><source>Edit Manually</source><translation>手动编辑</translation></message>
    <message><source>None</source><translation>无</translation></message>
    <message><source>Expires: %@</source><translation>到期：%@</translation></message>
    <message><source>Signing Format</source><translation>签名格式</translation></message>
    <message><source>GPG</source><translation>GPG</translation></message>
    <message><source>Format</source><translation>格式</translation></message>
    <message><source>GPG Program</source><translation>GPG 程序</translation></message>
    <message><source>Signing Key</source><translation>签名密钥</translation></message>
    <message><source>No GPG keys found. Install gpg and create a key.</source><translation>未找到 GPG 密钥。请安装 gpg 并创建密钥。</translation></message>
    <message><source>SSH Signing Key</source><translation>SSH 签名密钥</translation></message>
    <message><source>Allowed Signers</source><translation>允许的签名者</translation></message>
    <message><source>No SSH keys found in ~/.ssh/</source><translation>在 ~/.ssh/ 中未找到 SSH 密钥</translation></message>
    <message><source>Sign Commits</source><translation>签名提交</translation></message>
    <message><source>Sign Tags</source><translation>签名标签</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>Tovik</source><translation>Tovik</translation></message>
    <message><source>Close tab</source><translation>关闭标签页</translation></message>
    <message><source>Current HEAD</source><translation>当前 HEAD</translation></message>
    <message><source>Create Branch</source><translation>创建分支</translation></message>
    <message><source>Create new branch</source><translation>创建新分支</translation></message>
    <message><source>Create branch at:</source><translation>创建分支于：</translation></message>
    <message><source>Branch name:</source><translation>分支名：</translation></message>
    <message><source>Advanced Settings</source><translation>高级设置</translation></message>
    <message><source>Check out after create</source><translation>创建后检出</translation></message>
    <message><source>Local changes:</source><translation>本地更改：</translation></message>
    <message><source>Enter Branch Name</source><translation>输入分支名</translation></message>
    <message><source>Branch name</source><translation>分支名</translation></message>
    <message><source>Check out branch after creating</source><translation>创建后检出分支</translation></message>
    <message><source>Cancel creating branch</source><translation>取消创建分支</translation></message>
    <message><source>Create and Checkout</source><translation>创建并检出</translation></message>
    <message><source>Create</source><translation>创建</translation></message>
    <message><source>Create branch and check it out</source><translation>创建分支并检出</translation></message>
    <message><source>Create branch</source><translation>创建分支</translation></message>
    <message><source>Create Tag</source><translation>创建标签</translation></message>
    <message><source>Tag a specific commit with a version label</source><translation>用版本标签标记某个提交</translation></message>
    <message><source>Tag name:</source><translation>标签名：</translation></message>
    <message><source>Advanced Options</source><translation>高级选项</translation></message>
    <message><source>Tag message (creates annotated tag):</source><translation>标签说明（创建附注标签）：</translation></message>
    <message><source>Tag at commit:</source><translation>标签所在提交：</translation></message>
    <message><source>Loading commits...</source><translation>正在加载提交...</translation></message>
    <message><source>e.g. v1.0.0</source><translation>例如 v1.0.0</translation></message>
    <message><source>Tag name</source><translation>标签名</translation></message>
    <message><source>Optional message</source><translation>可选说明</translation></message>
    <message><source>Tag annotation message</source><translation>标签附注说明</translation></message>
    <message><source>Cancel creating tag</source><translation>取消创建标签</translation></message>
    <message><source>Create the tag</source><translation>创建标签</translation></message>
    <message><source>Commit picker</source><translation>提交选择器</translation></message>
    <message><source>Manage Remotes</source><translation>管理远程仓库</translation></message>
    <message><source>Loading remotes…</source><translation>正在加载远程仓库…</translation></message>
    <message><source>No remotes configured</source><translation>未配置远程仓库</translation></message>
    <message><source>Add a remote to push and pull from a server.</source><translation>添加远程仓库以便向服务器推送和从服务器拉取。</translation></message>
    <message><source>Add Remote</source><translation>添加远程仓库</translation></message>
    <message><source>Add</source><translation>添加</translation></message>
    <message><source>Remotes</source><translation>远程仓库</translation></message>
    <message><source>Add remote</source><translation>添加远程仓库</translation></message>
    <message><source>Name</source><translation>名称</translation></message>
    <message><source>Remote name</source><translation>远程仓库名称</translation></message>
    <message><source>URL</source><translation>URL</translation></message>
    <message><source>Remote URL</source><translation>远程仓库 URL</translation></message>
    <message><source>Cancel add remote</source><translation>取消添加远程仓库</translation></message>
    <message><source>A remote named '%@' already exists.</source><translation>名为“%@”的远程仓库已存在。</translation></message>
    <message><source>Remove Remote</source><translation>移除远程仓库</translation></message>
    <message><source>Are you sure you want to remove the remote '%@'? This will remove all remote-tracking branches and configuration for this remote.</source><translation>确定要移除远程仓库“%@”吗？这将移除此远程仓库的所有远程跟踪分支和配置。</translation></message>
    <message><source>Remove</source><translation>移除</translation></message>
    <message><source>Remove remote failed: %@</source><translation>移除远程仓库失败：%@</translation></message>
    <message><source>Adding remote '%@'…</source><translation>正在添加远程仓库“%@”…</translation></message>
    <message><source>Removing remote '%@'…</source><translation>正在移除远程仓库“%@”…</translation></message>
    <message><source>Copy Fetch URL</source><translation>复制获取 URL</translation></message>
    <message><source>Copy Push URL</source><translation>复制推送 URL</translation></message>
    <message><source>Remove '%@'</source><translation>移除“%@”</translation></message>
    <message><source>Remove remote '%@'</source><translation>移除远程仓库“%@”</translation></message>
    <message><source>Show Detail '%@'</source><translation>显示“%@”的详情</translation></message>
    <message><source>Apply and Drop</source><translation>应用并删除</translation></message>
    <message><source>Manage Remotes…</source><translation>管理远程仓库…</translation></message>
    <message><source>local</source><translation>本地</translation></message>
    <message><source>Push tag to origin</source><translation>推送标签到 origin</translation></message>
    <message><source>Search branches, tags…</source><translation>搜索分支、标签…</translation></message>
    <message><source>Clear search</source><translation>清除搜索</translation></message>
    <message><source>Whole word match: query must appear as a complete word</source><translation>全词匹配：查询必须作为完整的词出现</translation></message>
    <message><source>Regular expression: use patterns like feature/.* or ^main$</source><translation>正则表达式：使用 feature/.* 或 ^main$ 之类的模式</translation></message>
    <message><source>Tag: %@</source><translation>标签：%@</translation></message>
    <message><source>Force Delete</source><translation>强制删除</translation></message>
    <message><source>Delete on Remote</source><translation>在远程删除</translation></message>
    <message><source>Delete Tag</source><translation>删除标签</translation></message>
    <message><source>Loading branches…</source><translation>正在加载分支…</translation></message>
    <message><source>Empty repository</source><translation>空仓库</translation></message>
    <message><source>Make your first commit to get started.</source><translation>创建第一个提交以开始使用。</translation></message>
    <message><source>Branch '%@' is not fully merged</source><translation>分支“%@”尚未完全合并</translation></message>
    <message><source>Delete remote branch '%@'?</source><translation>删除远程分支“%@”？</translation></message>
    <message><source>Delete tag '%@'?</source><translation>删除标签“%@”？</translation></message>
    <message><source>Drop stash?</source><translation>删除储藏？</translation></message>
    <message><source>This branch has commits that have not been merged. Force deleting will permanently discard those commits once the reflog expires. This cannot be undone.</source><translation>此分支有尚未合并的提交。强制删除后，这些提交将在引用日志过期后被永久丢弃。此操作无法撤销。</translation></message>
    <message><source>This will delete the branch on the remote. This action cannot be undone locally.</source><translation>这将删除远程上的分支。此操作无法在本地撤销。</translation></message>
    <message><source>Tags do not have a reflog; this action cannot be undone locally. The remote tag (if any) is not affected.</source><translation>标签没有引用日志；此操作无法在本地撤销。远程标签（如有）不受影响。</translation></message>
    <message><source>'%@' will be permanently discarded. Stash drops cannot be undone.</source><translation>“%@”将被永久丢弃。储藏的删除无法撤销。</translation></message>
    <message><source>Stash drops cannot be undone.</source><translation>储藏的删除无法撤销。</translation></message>
    <message><source>Discard Uncommitted Changes?</source><translation>丢弃未提交的更改？</translation></message>
    <message><source>Discard %d uncommitted change(s)? This cannot be undone. Stashing is safer.</source><translation>丢弃 %d 项未提交的更改？此操作无法撤销。储藏更安全。</translation></message>
    <message><source>Discard and Create Branch</source><translation>丢弃并创建分支</translation></message>
    <message><source>Clone Repository</source><translation>克隆仓库</translation></message>
    <message><source>Clone a remote repository to your machine</source><translation>将远程仓库克隆到你的电脑</translation></message>
    <message><source>Clone</source><translation>克隆</translation></message>
    <message><source>Browse...</source><translation>浏览...</translation></message>
    <message><source>Repository URL</source><translation>仓库 URL</translation></message>
    <message><source>Clone destination path</source><translation>克隆目标路径</translation></message>
    <message><source>Browse for destination folder</source><translation>浏览目标文件夹</translation></message>
    <message><source>Cancel clone</source><translation>取消克隆</translation></message>
    <message><source>Clone repository</source><translation>克隆仓库</translation></message>
    <message><source>Repository URL:</source><translation>仓库 URL：</translation></message>
    <message><source>Destination:</source><translation>目标位置：</translation></message>
    <message><source>Empty Repository</source><translation>空仓库</translation></message>
    <message><source>Initialize &amp; Push</source><translation>初始化并推送</translation></message>
    <message><source>Choose Clone Destination</source><translation>选择克隆目标位置</translation></message>
    <message><source>Initialize Repository</source><translation>初始化仓库</translation></message>
    <message><source>Create a new Git repository</source><translation>创建新的 Git 仓库</translation></message>
    <message><source>Repository directory path</source><translation>仓库目录路径</translation></message>
    <message><source>Uses git default</source><translation>使用 git 默认值</translation></message>
    <message><source>Initial branch name</source><translation>初始分支名</translation></message>
    <message><source>Browse for directory</source><translation>浏览目录</translation></message>
    <message><source>Cancel initialize</source><translation>取消初始化</translation></message>
    <message><source>Create repository</source><translation>创建仓库</translation></message>
    <message><source>Directory:</source><translation>目录：</translation></message>
    <message><source>Initial branch:</source><translation>初始分支：</translation></message>
    <message><source>Choose Directory</source><translation>选择目录</translation></message>
    <message><source>Open Repository Path</source><translation>打开仓库路径</translation></message>
    <message><source>Open</source><translation>打开</translation></message>
    <message><source>Tovik · A BRANCH, HELD GENTLY</source><translation>Tovik · 轻握每一根分支</translation></message>
    <message><source>A quiet, archive-grade Git client. Graph first, merges second, noise never.</source><translation>安静、可靠的 Git 客户端。图形为先，合并其次，绝无干扰。</translation></message>
    <message><source>Open a Repository</source><translation>打开仓库</translation></message>
    <message><source>point Tovik at a folder already under Git</source><translation>让 Tovik 打开一个已由 Git 管理的文件夹</translation></message>
    <message><source>from origin, GitHub, GitLab, or any SSH URL</source><translation>来自 origin、GitHub、GitLab 或任意 SSH URL</translation></message>
    <message><source>Initialize</source><translation>初始化</translation></message>
    <message><source>start a new repo from an empty folder</source><translation>从空文件夹开始一个新仓库</translation></message>
    <message><source>open</source><translation>打开</translation></message>
    <message><source>new</source><translation>新建</translation></message>
    <message><source>clone</source><translation>克隆</translation></message>
    <message><source>or drag a folder anywhere in this window</source><translation>或将文件夹拖到此窗口的任意位置</translation></message>
    <message><source>README.md</source><translation>README.md</translation></message>
    <message><source>Only the first %d lines are shown.</source><translation>仅显示前 %d 行。</translation></message>
    <message><source>No README.md found</source><translation>未找到 README.md</translation></message>
    <message><source>Branches</source><translation>分支</translation></message>
    <message><source>No branches found</source><translation>未找到分支</translation></message>
    <message><source>Recent Commits</source><translation>最近的提交</translation></message>
    <message><source>No commits yet</source><translation>尚无提交</translation></message>
    <message><source>Could not read the repository: %@</source><translation>无法读取仓库：%@</translation></message>
    <message><source>Could not read the commits: %@</source><translation>无法读取提交：%@</translation></message>
    <message><source>Could not read the branches: %@</source><translation>无法读取分支：%@</translation></message>
    <message><source>+%d more</source><translation>另有 %d 个</translation></message>
    <message><source>Action</source><translation>操作</translation></message>
    <message><source>Open...</source><translation>打开...</translation></message>
    <message><source>Open Path...</source><translation>打开路径...</translation></message>
    <message><source>Clone...</source><translation>克隆...</translation></message>
    <message><source>Init...</source><translation>初始化...</translation></message>
    <message><source>Recent</source><translation>最近</translation></message>
    <message><source>Remove from Recent</source><translation>从最近列表中移除</translation></message>
    <message><source>Fetch and Open</source><translation>获取并打开</translation></message>
    <message><source>Pull and Open</source><translation>拉取并打开</translation></message>
    <message><source>Branch</source><translation>分支</translation></message>
    <message><source>Tag</source><translation>标签</translation></message>
    <message><source>Pop</source><translation>弹出</translation></message>
    <message><source>Pull (Rebase)</source><translation>拉取（变基）</translation></message>
    <message><source>Pull (FF Only)</source><translation>拉取（仅快进）</translation></message>
    <message><source>Pull (Use Config)</source><translation>拉取（使用配置）</translation></message>
    <message><source>Force Push...</source><translation>强制推送...</translation></message>
    <message><source>Force Push</source><translation>强制推送</translation></message>
    <message><source>Hard Reset</source><translation>硬重置</translation></message>
    <message><source>Reset to %@? This will move HEAD to that commit and discard any uncommitted changes plus any commits that are not reachable from another branch. This cannot be undone.</source><translation>重置到 %@？这会将 HEAD 移到该提交，并丢弃所有未提交的更改以及无法从其他分支到达的提交。此操作无法撤销。</translation></message>
    <message><source>Soft Reset</source><translation>软重置</translation></message>
    <message><source>Soft reset to %@? HEAD will move to that commit and any commits in between will be squashed into staged changes. Uncommitted changes are preserved.</source><translation>软重置到 %@？HEAD 将移到该提交，其间的提交会合并为已暂存的更改。未提交的更改会保留。</translation></message>
    <message><source>Mixed Reset</source><translation>混合重置</translation></message>
    <message><source>Mixed reset to %@? HEAD will move to that commit and any commits in between will be unstaged. Uncommitted changes are preserved.</source><translation>混合重置到 %@？HEAD 将移到该提交，其间的提交会变为未暂存的更改。未提交的更改会保留。</translation></message>
    <message><source>Cherry-pick onto Dirty Working Tree</source><translation>在有未提交更改的工作区上拣选</translation></message>
    <message><source>Cherry-pick %@ onto a working tree with uncommitted changes? Conflicts are possible.</source><translation>在有未提交更改的工作区上拣选 %@？可能会产生冲突。</translation></message>
    <message><source>Revert onto Dirty Working Tree</source><translation>在有未提交更改的工作区上还原</translation></message>
    <message><source>Revert %@ onto a working tree with uncommitted changes? Conflicts are possible.</source><translation>在有未提交更改的工作区上还原 %@？可能会产生冲突。</translation></message>
    <message><source>Revert</source><translation>还原</translation></message>
    <message><source>Tovik v%@</source><translation>Tovik v%@</translation></message>
    <message><source>Are you sure you want to discard all changes to "</source><translation>确定要丢弃对“</translation></message>
    <message><source>Discard "</source><translation>丢弃“</translation></message>
    <message><source>Are you sure you want to delete "</source><translation>确定要删除“</translation></message>
    <message><source>Remove remote '</source><translation>移除远程仓库“</translation></message>
    <message><source>This branch has commits that have not been merged. Force deleting will permanently </source><translation>此分支有尚未合并的提交。强制删除将永久</translation></message>
    <message><source>Tags do not have a reflog; this action cannot be undone locally. The remote tag (if any) </source><translation>标签没有引用日志；此操作无法在本地撤销。远程标签（如有）</translation></message>
    <message><source>All</source><translation>全部</translation></message>
    <message><source>Message</source><translation>说明</translation></message>
    <message><source>Code Changes</source><translation>代码更改</translation></message>
    <message><source>File Path</source><translation>文件路径</translation></message>
    <message><source>Don't change</source><translation>不更改</translation></message>
    <message><source>Stash and reapply</source><translation>储藏并重新应用</translation></message>
    <message><source>.gitkeep</source><translation>.gitkeep</translation></message>
    <message><source>.gitignore</source><translation>.gitignore</translation></message>
    <message><source>Stage this hunk</source><translation>暂存此区块</translation></message>
    <message><source>Unstage this hunk</source><translation>取消暂存此区块</translation></message>
    <message><source>Discard Changes...</source><translation>丢弃更改...</translation></message>
    <message><source>Discard changes in this hunk</source><translation>丢弃此区块中的更改</translation></message>
    <message><source>Merging: resolve conflicts and commit</source><translation>正在合并：请解决冲突后提交</translation></message>
    <message><source>Rebasing: resolve conflicts and continue</source><translation>正在变基：请解决冲突后继续</translation></message>
    <message><source>Cherry-picking: resolve conflicts and commit</source><translation>正在拣选：请解决冲突后提交</translation></message>
    <message><source>Reverting: resolve conflicts and commit</source><translation>正在还原：请解决冲突后提交</translation></message>
    <message><source>B · THEIRS</source><translation>B · 他们的</translation></message>
    <message><source>A · OURS</source><translation>A · 我们的</translation></message>
    <message><source>Take all B</source><translation>全部采用 B</translation></message>
    <message><source>Take all A</source><translation>全部采用 A</translation></message>
    <message><source>Theirs</source><translation>他们的</translation></message>
    <message><source>Ours</source><translation>我们的</translation></message>
    <message><source>A only</source><translation>仅 A</translation></message>
    <message><source>B only</source><translation>仅 B</translation></message>
    <message><source>Both</source><translation>两者</translation></message>
    <message><source>Clear</source><translation>清除</translation></message>
    <message><source>Merge aborted</source><translation>合并已中止</translation></message>
    <message><source>Rebase aborted</source><translation>变基已中止</translation></message>
    <message><source>Cherry-pick aborted</source><translation>拣选已中止</translation></message>
    <message><source>Revert aborted</source><translation>还原已中止</translation></message>
    <message><source>Abort merge failed: %@</source><translation>中止合并失败：%@</translation></message>
    <message><source>Abort rebase failed: %@</source><translation>中止变基失败：%@</translation></message>
    <message><source>Abort cherry-pick failed: %@</source><translation>中止拣选失败：%@</translation></message>
    <message><source>Abort revert failed: %@</source><translation>中止还原失败：%@</translation></message>
    <message><source>System Default</source><translation>系统默认</translation></message>
    <message><source>Force pushing replaces the remote branch with your local branch. Commits on the remote that your branch does not contain can be lost.</source><translation>强制推送会用本地分支替换远程分支。远程上本地分支没有的提交可能会丢失。</translation></message>
    <message><source>Your branch is %d commit(s) behind its upstream. Force pushing can remove those commits from the remote.</source><translation>你的分支落后上游 %d 个提交。强制推送可能会从远程删除这些提交。</translation></message>
    <message><source>No repository loaded</source><translation>未加载仓库</translation></message>
    <message><source>Switched to %@</source><translation>已切换到 %@</translation></message>
    <message><source>Fetch failed: %@</source><translation>获取失败：%@</translation></message>
    <message><source>Fetch cancelled</source><translation>已取消获取</translation></message>
    <message><source>Pull cancelled</source><translation>已取消拉取</translation></message>
    <message><source>Push cancelled</source><translation>已取消推送</translation></message>
    <message><source>Cancel “%@”</source><translation>取消“%@”</translation></message>
    <message><source>Staged (%d)</source><translation>已暂存 (%d)</translation></message>
    <message><source>Unstaged (%d)</source><translation>未暂存 (%d)</translation></message>
    <message><source>Selected commit %@: %@</source><translation>已选提交 %@：%@</translation></message>
    <message><source>Commit %@: %@</source><translation>提交 %@：%@</translation></message>
    <message><source>Pushed to %@</source><translation>已推送到 %@</translation></message>
    <message><source>Force pushed to %@</source><translation>已强制推送到 %@</translation></message>
    <message><source>Pull failed: %@</source><translation>拉取失败：%@</translation></message>
    <message><source>Push failed: %@</source><translation>推送失败：%@</translation></message>
    <message><source>Discard failed: %@</source><translation>丢弃失败：%@</translation></message>
    <message><source>Create branch failed: %@</source><translation>创建分支失败：%@</translation></message>
    <message><source>Checkout failed: %@</source><translation>检出失败：%@</translation></message>
    <message><source>Continue failed: %@</source><translation>继续失败：%@</translation></message>
    <message><source>Skip failed: %@</source><translation>跳过失败：%@</translation></message>
    <message><source>Stage failed: %@</source><translation>暂存失败：%@</translation></message>
    <message><source>Unstage failed: %@</source><translation>取消暂存失败：%@</translation></message>
    <message><source>Stage all failed: %@</source><translation>全部暂存失败：%@</translation></message>
    <message><source>Unstage all failed: %@</source><translation>全部取消暂存失败：%@</translation></message>
    <message><source>Resolve conflict failed: %@</source><translation>解决冲突失败：%@</translation></message>
    <message><source>Deleted on this side</source><translation>此侧已删除该文件</translation></message>
    <message><source>The file will be deleted.</source><translation>该文件将被删除。</translation></message>
    <message><source>Changed on our side, deleted on theirs. Accept Ours keeps our version; Accept Theirs deletes the file.</source><translation>我们这侧修改了它，他们那侧删除了它。“接受我们的”保留我们的版本；“接受他们的”删除该文件。</translation></message>
    <message><source>Deleted on our side, changed on theirs. Accept Ours deletes the file; Accept Theirs keeps their version.</source><translation>我们这侧删除了它，他们那侧修改了它。“接受我们的”删除该文件；“接受他们的”保留他们的版本。</translation></message>
    <message><source>Only our side has this file</source><translation>只有我们这侧有此文件</translation></message>
    <message><source>Only their side has this file</source><translation>只有他们那侧有此文件</translation></message>
    <message><source>%@. Accept Ours keeps it; Accept Theirs deletes it.</source><translation>%@。“接受我们的”保留它；“接受他们的”删除它。</translation></message>
    <message><source>%@. Accept Ours deletes it; Accept Theirs keeps it.</source><translation>%@。“接受我们的”删除它；“接受他们的”保留它。</translation></message>
    <message><source>Deleted on both sides. Accept Ours or Accept Theirs deletes the file.</source><translation>两侧都删除了它。“接受我们的”或“接受他们的”都会删除该文件。</translation></message>
    <message><source>Both sides changed this binary file. Accept Ours or Accept Theirs keeps that side's version.</source><translation>两侧都修改了此二进制文件。“接受我们的”或“接受他们的”会保留该侧的版本。</translation></message>
    <message><source>Both sides changed this file. Accept Ours or Accept Theirs, or resolve it in the merge editor.</source><translation>两侧都修改了此文件。请使用“接受我们的”或“接受他们的”，或在合并编辑器中解决。</translation></message>
    <message><source>Nothing was discarded in “%@”: it is a submodule, and a submodule's changes are discarded inside it. Open it as a repository of its own to discard them.</source><translation>“%@”中没有丢弃任何内容：它是子模块，子模块的更改需在其内部丢弃。请将它作为独立的仓库打开后再丢弃。</translation></message>
    <message><source>Failed to delete folder: %@</source><translation>无法删除文件夹：%@</translation></message>
    <message><source>No local changes to save</source><translation>没有要保存的本地更改</translation></message>
    <message><source>Are you sure you want to delete the folder "%@" and everything in it? This cannot be undone.</source><translation>确定要删除文件夹“%@”及其中的全部内容吗？此操作无法撤销。</translation></message>
    <message><source>Delete Folder</source><translation>删除文件夹</translation></message>
    <message><source>This folder is untracked. It cannot be restored by git. Choose how to discard it:</source><translation>此文件夹未被跟踪，git 无法恢复它。请选择丢弃方式：</translation></message>
    <message><source>Nothing was removed: “%@” has another URL since you were asked</source><translation>未移除任何内容：询问之后“%@”的 URL 已更改</translation></message>
    <message><source>Nothing was rebased: “%@” is no longer checked out</source><translation>未变基任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was rebased: “%@” has been checked out since the plan was made</source><translation>未变基任何内容：制定计划之后已检出“%@”</translation></message>
    <message><source>Nothing was rebased: “%@” has new commits since the plan was made</source><translation>未变基任何内容：制定计划之后“%@”有了新的提交</translation></message>
    <message><source>Nothing was rebased: “%@” has been rewritten since the plan was made</source><translation>未变基任何内容：制定计划之后“%@”已被改写</translation></message>
    <message><source>Nothing was rebased: “%@” has moved since the plan was made</source><translation>未变基任何内容：制定计划之后“%@”已移动</translation></message>
    <message><source>Nothing was merged: “%@” is no longer checked out</source><translation>未合并任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was committed: “%@” is no longer checked out</source><translation>未提交任何内容：“%@”已不再被检出</translation></message>
    <message><source>Nothing was committed: “%@” has been checked out since Amend was ticked</source><translation>未提交任何内容：勾选“修补”之后已检出“%@”</translation></message>
    <message><source>Nothing was committed: the last commit of “%@” has changed since Amend was ticked</source><translation>未提交任何内容：勾选“修补”之后“%@”的最后一个提交已更改</translation></message>
    <message><source>Nothing was committed: HEAD has moved since Amend was ticked</source><translation>未提交任何内容：勾选“修补”之后 HEAD 已移动</translation></message>
    <message><source>Nothing was committed: the last commit could not be read when Amend was ticked</source><translation>未提交任何内容：勾选“修补”时无法读取最后一个提交</translation></message>
    <message><source>Nothing was saved: “%@” has changed on disk since it was loaded</source><translation>未保存任何内容：载入之后磁盘上的“%@”已更改</translation></message>
    <message><source>Nothing was saved: “%@” has been resolved or staged since it was loaded</source><translation>未保存任何内容：载入之后“%@”已被解决或暂存</translation></message>
</context>
</TS>
