<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Tovik</name>
    <message><source>Commit</source><translation>提交</translation></message>
    <message><source>Fetch</source><translation>获取</translation></message>
    <message><source>Pull</source><translation>拉取</translation></message>
    <message><source>Push</source><translation>推送</translation></message>
    <message><source>Stash</source><translation>储藏</translation></message>
    <message><source>Branch</source><translation>分支</translation></message>
    <message><source>Settings</source><translation>设置</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Fetched from %@</source><translation>已从 %@ 获取</translation></message>
    <message><source>Fetch failed: %@</source><translation>获取失败：%@</translation></message>
    <message><source>Switched to %@</source><translation>已切换到 %@</translation></message>
    <message><source>No repository loaded</source><translation>未加载仓库</translation></message>
    <message><source>Force pushing replaces the remote branch with your local branch. Commits on the remote that your branch does not contain can be lost.</source><translation>强制推送会用本地分支替换远程分支。远程上本地分支没有的提交可能会丢失。</translation></message>
    <message><source>Your branch is %d commit(s) behind its upstream. Force pushing can remove those commits from the remote.</source><translation>你的分支落后上游 %d 个提交。强制推送可能会从远程删除这些提交。</translation></message>
    <message><source>Branch '%@' is not fully merged</source><translation>分支“%@”尚未完全合并</translation></message>
    <message><source>Delete remote branch '%@'?</source><translation>删除远程分支“%@”？</translation></message>
    <message><source>Delete tag '%@'?</source><translation>删除标签“%@”？</translation></message>
    <message><source>'%@' will be permanently discarded. Stash drops cannot be undone.</source><translation>“%@”将被永久丢弃。储藏的删除无法撤销。</translation></message>
</context>
</TS>
