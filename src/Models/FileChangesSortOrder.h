#pragma once

// The order of a commit's changed files by file name: A→Z or Z→A. Never stored.
enum class FileChangesSortOrder { ascend, descend };
