// TimePoint: an instant as signed microseconds since 1970-01-01 00:00:00 UTC.
// Durations and timeouts use the same unit and type.
#pragma once

#include <cstdint>

using TimePoint = std::int64_t;
