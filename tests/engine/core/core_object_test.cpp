// DestroyInPlace: an engine object runs its destructor and keeps its memory;
// a bare core object does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "engine/core/core_object.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Counts what a deleting destructor would free; the blocks are the test's own.
int g_freed = 0;

// A core object that is no engine object, counting its destructor runs.
class PlainCoreObject : public CoreObject {
public:
    explicit PlainCoreObject(int* destroyed) : destroyed_(destroyed) {}
    ~PlainCoreObject() override { ++*destroyed_; }
    static void operator delete(void*) { ++g_freed; }

private:
    int* destroyed_;
};

// A class below an engine object with a destructor of its own: both bodies run.
class DerivedOwner : public RecordingOwner {
public:
    explicit DerivedOwner(int* destroyed) : RecordingOwner(1, destroyed), destroyed_(destroyed) {}
    ~DerivedOwner() override { *destroyed_ += 10; }
    static void operator delete(void*) { ++g_freed; }

private:
    int* destroyed_;
};

struct DestroyCase {
    const char* what;
    CoreObject* (*make)(void* memory, int* destroyed);
    int destroyedAfter;  // RecordingOwner's destructor adds 1, DerivedOwner's 10
};

TEST(CoreObjectTest, DestroyInPlaceRunsTheDestructorAndKeepsTheMemory) {
    const DestroyCase cases[] = {
        {"below an engine object", [](void* m, int* d) -> CoreObject* { return new (m) DerivedOwner(d); },
         11},
        {"bare core object", [](void* m, int* d) -> CoreObject* { return new (m) PlainCoreObject(d); }, 0},
    };
    for (const DestroyCase& c : cases) {
        alignas(DerivedOwner) unsigned char memory[std::max(sizeof(DerivedOwner), sizeof(PlainCoreObject))];
        int destroyed = 0;
        g_freed = 0;
        CoreObject* object = c.make(memory, &destroyed);
        object->DestroyInPlace();
        EXPECT_EQ(destroyed, c.destroyedAfter) << c.what;
        EXPECT_EQ(g_freed, 0) << c.what;
        if (c.destroyedAfter == 0) object->~CoreObject();
    }
}

}  // namespace
