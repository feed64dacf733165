#pragma once
// Parsing JSON text into nlohmann::json, several times faster than json::parse on scene and
// template files (start-up reads about 750 KB of them). The same document comes out: numbers
// typed and converted as json::parse does, later duplicate keys winning. Text that is not
// plain valid JSON (a byte order mark, an error anywhere) goes to json::parse, so faults throw
// its exceptions with its messages.
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {
/// As json::parse(text): throws json::parse_error (or out_of_range for numbers past double range).
nlohmann::json parseJson(std::string_view text);

/// The fast path alone: false (out unspecified) for any text it leaves to json::parse.
bool parseJsonFast(std::string_view text, nlohmann::json& out);

/// Whether two documents are the same value by value and type (json's == calls 1 and 1.0 equal).
bool sameDocument(const nlohmann::json& a, const nlohmann::json& b);
}  // namespace engine
