#pragma once

// Placeholder: blame entries come with the blame parser.
struct BlameEntry {};
