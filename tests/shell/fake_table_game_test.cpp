#include <type_traits>

#include "tests/shell/fake_table_game.h"

// The fakes implement every service the shell takes from the table game.
static_assert(!std::is_abstract<FakeTableScene>::value, "scene fake complete");
static_assert(!std::is_abstract<FakeGameProfile>::value, "profile fake complete");
static_assert(!std::is_abstract<FakeSeatPlates>::value, "plates fake complete");
