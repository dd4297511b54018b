// The two fields that hold codes: a country named in full becomes its two-letter code
// (from the region names of the system's Unicode library, in English, in the country's
// own language and as its three-letter code), a US state its postal code.
#pragma once

#include <string>
#include <string_view>

// The code for a name (UTF-8, any letter case), or empty when it names none.
std::string CountryCodeOf(std::string_view name);
std::string StateCodeOf(std::string_view name);
