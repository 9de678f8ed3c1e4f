#pragma once

class QThreadPool;

// The pool that runs blocking git work: operation blocks and QtConcurrent::run jobs of the git
// layer. It allows many threads because a block can wait minutes for a credential answer, and
// a waiting block must not starve the operations of other repositories.
QThreadPool *gitThreadPool();
