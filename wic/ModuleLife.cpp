/*
 * Two process-wide atomic counters, one for live objects and one for LockServer locks. The DLL
 * counts as in use while either is nonzero.
 */
#include "wic/ModuleLife.h"

#include <atomic>

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};

}  // namespace

void ModuleObjectCreated() { ++objects; }
void ModuleObjectDestroyed() { --objects; }

void LockModule(bool lock) {
    if (lock) {
        ++locks;
    } else {
        --locks;
    }
}

bool ModuleInUse() { return objects.load() != 0 || locks.load() != 0; }
