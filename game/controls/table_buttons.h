// Helpers of the table's buttons.
#pragma once

#include <ctime>
#include <string>

// "%s_%d_%d%d_%d": the application's name, the user id, the year, the month
// and day as (month + 1) * 100 + day, the time as hour * 10000 + minute *
// 100 + second (no zero padding; tm_mon counts from 0).
std::string ScreenshotName(const char* appName, int userId, const std::tm& t);
