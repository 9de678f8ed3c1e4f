#pragma once

// Placeholder: the working-tree status model comes with status parsing.
struct TrackedStatus {};
struct ConflictType {};
struct FileStatusKind {};
struct FileChange {};
