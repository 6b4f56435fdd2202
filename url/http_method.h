// HTTPMethod: the request method numbers that the command line and the HTTP
// client share. The values are fixed: they are stored and compared as numbers.
#pragma once

#include <cstdint>

enum class HTTPMethod : std::uint8_t {
  GET = 0,
  POST = 1,
  PUT = 2,
  DELETE = 3,
  HEAD = 4,
  CONNECT = 5,
  TRACE = 6,
  OPTIONS = 7,
};
