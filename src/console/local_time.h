#pragma once

#include <ctime>
#include <string>

// The moment in local time, written with a strftime format such as "%Y-%m-%d".
std::string local_time_text(std::time_t when, const char* format);
