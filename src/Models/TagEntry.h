#pragma once

// Placeholder: tag entries come with the tag parser.
struct TagEntry {};
