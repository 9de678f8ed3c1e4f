#pragma once

// Placeholder: diff contexts come with the diff operations.
struct DiffContext {};
