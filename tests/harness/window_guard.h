// A shown window that a fixture keeps for many tests is marked with this
// property, so the window guard does not hide it between tests.
#pragma once

constexpr const char* kKeptTestWindow = "MrlkKeptTestWindow";
