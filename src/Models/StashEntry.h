#pragma once

// Placeholder: stash entries come with the stash parser.
struct StashEntry {};
