#pragma once

// Placeholder: reset modes come with the operation results.
enum class ResetMode { soft, mixed, hard, merge, keep };
