#pragma once

// Placeholder: operation results come with merge, rebase and stash operations.
struct MergeResult {};
struct RebaseResult {};
struct InteractiveRebaseResult {};
struct OperationResult {};
