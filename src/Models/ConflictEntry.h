#pragma once

// Placeholder: conflict entries come with status parsing.
struct ConflictEntry {};
