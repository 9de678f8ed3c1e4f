#pragma once

// Placeholder: pull strategies come with the operation results.
enum class PullStrategy { merge, rebase, fastForwardOnly, useConfig };
