#pragma once

// Placeholder: file inspection records come with file inspection.
struct FileMetadata {};
struct FileInspection {};
