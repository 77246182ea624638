#pragma once

// The JSON value type without the library's definitions: enough for a header that declares
// functions taking or returning Json, or holds one behind a pointer. A source file that builds,
// reads or writes values includes "core/json/json.h" instead.

#include <nlohmann/json_fwd.hpp>

/// nlohmann's ordered_json: members keep the order in which they were inserted.
using Json = nlohmann::ordered_json;
