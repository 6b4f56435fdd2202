// The split property of pipeline stages: a stage gives the same output
// whether its input arrives whole, one byte at a time (with empty chunks in
// between) or split in two at any position.
//
// A row of the property is a factory for a fresh subject (a stage wired to
// somewhere its output can be read back) and an input. For a DataFilter, use
// ExpectFilterSplitInvariant with a factory for a fresh filter: the filter
// runs inside a DataFilterer into a string.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_filterer.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/string_receiver.h"

// A fresh stage under test: the stream goes into Input(); after End, Output()
// tells what the stage made of it.
class SplitSubject {
 public:
  virtual ~SplitSubject() = default;
  virtual DataReceiver& Input() = 0;
  virtual std::string Output() = 0;
};

using SplitSubjectFactory = std::function<std::unique_ptr<SplitSubject>()>;

// A filter inside a DataFilterer that collects into a string.
class FilterSplitSubject : public SplitSubject {
 public:
  explicit FilterSplitSubject(std::unique_ptr<DataFilter> filter)
      : filter_(std::move(filter)), collector_(&output_), filterer_(collector_, *filter_) {}

  DataReceiver& Input() override { return filterer_; }
  std::string Output() override { return output_; }

 private:
  std::unique_ptr<DataFilter> filter_;
  std::string output_;
  StringReceiver collector_;
  DataFilterer filterer_;
};

namespace split_property_detail {

// The ways of cutting an input of `size` bytes into chunks, each as a list of
// chunk lengths (0 for an empty chunk), with a description.
inline std::vector<std::pair<std::string, std::vector<std::size_t>>> Chunkings(std::size_t size) {
  std::vector<std::pair<std::string, std::vector<std::size_t>>> ways;
  ways.push_back({"one byte at a time", std::vector<std::size_t>(size, 1)});
  std::vector<std::size_t> withEmpty{0};
  for (std::size_t i = 0; i != size; ++i) {
    withEmpty.push_back(1);
    withEmpty.push_back(0);
  }
  ways.push_back({"one byte at a time between empty chunks", withEmpty});
  for (std::size_t cut = 0; cut <= size; ++cut) {
    ways.push_back({"split at " + std::to_string(cut), {cut, size - cut}});
  }
  return ways;
}

inline std::string Run(SplitSubject& subject, std::string_view input,
                       const std::vector<std::size_t>& chunks) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  DataReceiver& receiver = subject.Input();
  receiver.Begin();
  std::size_t offset = 0;
  for (std::size_t length : chunks) {
    receiver.Receive(bytes + offset, bytes + offset + length);
    offset += length;
  }
  receiver.End();
  return subject.Output();
}

}  // namespace split_property_detail

// Feeds `input` to fresh subjects in every chunking and expects the output of
// the whole input each time. Returns that output, so a row can also check it.
// Reports the first chunking that differs.
inline std::string ExpectSplitInvariant(const SplitSubjectFactory& make, std::string_view input) {
  std::unique_ptr<SplitSubject> first = make();
  std::string whole = split_property_detail::Run(*first, input, {input.size()});
  for (const auto& [description, chunks] : split_property_detail::Chunkings(input.size())) {
    std::unique_ptr<SplitSubject> subject = make();
    std::string output = split_property_detail::Run(*subject, input, chunks);
    if (output != whole) {
      ADD_FAILURE() << "fed " << description << ", the output differs from the whole input's\n"
                    << "  whole: " << testing::PrintToString(whole) << "\n"
                    << "  split: " << testing::PrintToString(output);
      break;
    }
  }
  return whole;
}

// The same for a filter: `makeFilter` returns a fresh filter.
inline std::string ExpectFilterSplitInvariant(
    const std::function<std::unique_ptr<DataFilter>()>& makeFilter, std::string_view input) {
  return ExpectSplitInvariant(
      [&] { return std::make_unique<FilterSplitSubject>(makeFilter()); }, input);
}
