#pragma once

// Placeholder: the interactive-rebase plan comes with interactive rebase.
struct RebaseTodoEntry {};
struct RebasePlan {};
