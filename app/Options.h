#pragma once
// Command-line values read whole and range-checked, with messages that name the option:
// "--fps 60abc", "--fps 60.5", "--seconds 0x10", "--seed -1" and "--fixed-fps inf" are refused.
#include <cstdint>
#include <string>

namespace game::options {
/// A whole decimal number (optional leading '-') in [lo, hi].
bool wholeNumber(const std::string& option, const std::string& text, long long lo, long long hi, long long& out,
                 std::string& error);
/// A seed: digits only, any unsigned 64-bit value.
bool seed(const std::string& option, const std::string& text, uint64_t& out, std::string& error);
/// A decimal real ("12", "0.5", "1e3"; no hex, inf or nan) in [lo, hi].
bool realNumber(const std::string& option, const std::string& text, double lo, double hi, double& out,
                std::string& error);
/// A file the run will write: not a folder, in a folder that exists and can be written. Checked
/// before the run so that an hour of simulation is not lost to a typo.
bool writablePath(const std::string& option, const std::string& path, std::string& error);
}  // namespace game::options
