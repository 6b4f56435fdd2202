// MastheadHeaderTable: the known masthead headers, sorted by name in byte
// order, each with its code, how its value is read and the field it fills.
// Names are lower-case; any other name is ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/pipeline/buffer_filler.h"
#include "crypto/masthead/masthead_header_set.h"

enum class MastheadValueKind {
  kText,        // copied into a fixed text field, cut at its size
  kString,      // kept whole in a standard string
  kTlsCiphers,  // kept whole as text
  kRelevance,   // kept whole as text, and shown to the guard receiver
  kInteger,     // unsigned 32-bit decimal
  kVersion,     // compared with the reference version
  kPeriod,      // a named update period
  kInterval,    // a duration in the interval language
  kList,        // a text field whose earlier values are kept in a list
};

struct MastheadHeaderRow {
  std::string_view name;
  int code;
  MastheadValueKind kind;
  // The field, by kind: text and list fields through `text`, integers and
  // versions through `integer`, periods and intervals through `duration`,
  // strings through `string`; the others name their field by their kind.
  FillableBuffer& (*text)(MastheadHeaderSet&) = nullptr;
  std::int32_t MastheadHeaderSet::*integer = nullptr;
  std::int64_t MastheadHeaderSet::*duration = nullptr;
  std::string MastheadHeaderSet::*string = nullptr;
};

std::span<const MastheadHeaderRow> MastheadHeaderTable() noexcept;

// The row of a lower-case header name, or null.
const MastheadHeaderRow* FindMastheadHeader(std::string_view name) noexcept;
