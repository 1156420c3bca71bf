// Folder that receives the log files the tests cause, instead of the
// program's own folder.
#pragma once

#include <string>

namespace nettest {
const std::string& TestLogFolder();
}
