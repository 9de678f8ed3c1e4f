#pragma once

// Placeholder: branch entries come with the branch parser.
struct UpstreamInfo {};
struct BranchEntry {};
