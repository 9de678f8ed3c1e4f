#pragma once

// Placeholder: commit entries come with the commit-history parser.
struct CommitEntry {};
