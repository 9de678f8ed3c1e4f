#pragma once

// Placeholder: graph records come with the graph-log parser.
struct GraphRef {};
struct CommitAuthor {};
struct GraphCommit {};
