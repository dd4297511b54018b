// The date/time stamp of a saved contact: "MM-DD-YYYY" then the seconds since midnight
// in the general numeric form (" 600.5"), the rest of the 19 characters spaces.
#pragma once

#include <string>

// A stamp different from every one handed out before in this run.
std::string NewStamp();
// YYYYMMDD as a number; 0 for a blank stamp.
double StampDate(const std::string& stamp);
// The seconds since midnight; 0 when blank.
double StampTime(const std::string& stamp);
