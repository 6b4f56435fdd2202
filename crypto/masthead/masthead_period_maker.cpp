/*
 * Gathers a period name in lower case, looks it up in a sorted table when the value ends, and
 * stores the period in microseconds through the aimed pointer.
 */
#include "crypto/masthead/masthead_period_maker.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/pipeline/ascii_case_filters.h"

namespace {

struct Period {
  std::string_view name;
  std::int64_t seconds;
};

// Sorted by name in byte order for the binary search.
constexpr Period kPeriods[] = {
    {"day", 86400},          {"eight hours", 28800}, {"fifteen minutes", 900}, {"half day", 43200},
    {"half hour", 1800},     {"hour", 3600},         {"month", 2592000},       {"two days", 172800},
    {"two months", 5184000}, {"two weeks", 1209600}, {"week", 604800},
};
static_assert(std::is_sorted(std::begin(kPeriods), std::end(kPeriods),
                             [](const Period& a, const Period& b) { return a.name < b.name; }));

constexpr std::int64_t kOneDay = 86400;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

// The name must match whole: two weeks gives 1209600, while fortnight falls back to 86400.
std::int64_t MastheadPeriodSeconds(std::string_view name) noexcept {
  auto found =
      std::lower_bound(std::begin(kPeriods), std::end(kPeriods), name,
                       [](const Period& row, std::string_view key) { return row.name < key; });
  return found != std::end(kPeriods) && found->name == name ? found->seconds : kOneDay;
}

// The maker is reused, so an earlier name must be emptied first.
void MastheadPeriodMaker::Begin() { name_.Clear(); }

void MastheadPeriodMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  ConstByteCursor in{begin, end};
  // The longest known name, fifteen minutes, has 15 bytes, so a name cut at 16 cannot match by
  // accident.
  Ascii::CaseLoweringFilter::Instance().Filter(in, name_.Fillable());
}

void MastheadPeriodMaker::End() {
  // One day becomes 86400000000, which needs 64 bits. Without a target the value is dropped.
  if (target_ != nullptr) *target_ = MastheadPeriodSeconds(name_.Text()) * kMicrosecondsPerSecond;
}
