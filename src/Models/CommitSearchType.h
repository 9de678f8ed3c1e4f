#pragma once

// Placeholder: commit search types come with commit search.
enum class CommitSearchType {};
