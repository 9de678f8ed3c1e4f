#pragma once

// Placeholder: the status result comes with status parsing.
struct StatusResult {};
