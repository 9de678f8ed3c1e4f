#pragma once

#include <QtCore/QString>

#include <map>

class QProcessEnvironment;

// Settings of glibc's malloc for a git that writes one object after another in a single run
// (update-index staging thousands of new files). By default malloc hands the memory of each
// object's compressor back to the system when it is freed and asks for it again for the next
// object: four system calls per file, and where fresh memory is slow to come by they cost more
// than all the rest of the work. With these, freed memory stays with git until it ends (a few
// megabytes at most). Other C libraries ignore the variable.
namespace MallocTunables {

// What such a run adds to `inherited`: GLIBC_TUNABLES with the user's own tunables first and
// ours after them. A setting the user made, there or in its older MALLOC_*_ variable, is left as
// it is; when both are set, nothing is added.
std::map<QString, QString> keepingFreedMemory(const QProcessEnvironment &inherited);

} // namespace MallocTunables
