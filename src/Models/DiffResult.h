#pragma once

// Placeholder: the diff model comes with diff parsing.
struct DiffLine {};
struct DiffHunk {};
struct FileDiff {};
struct DiffResult {};
