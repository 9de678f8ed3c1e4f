#pragma once

// Placeholder: remote entries come with the remote operations.
struct RemoteEntry {};
