// Event recorders for the MIME stages and the chunking harness that every
// MIME test runs its cases through: a case is fed whole, one byte at a time
// and in random pieces, each time to a fresh subject, and must give the same
// events every time.
//
// Events are texts such as "Begin 0", "Field 0 subject", "Value hello",
// "EndLine 7 9". Adjacent pieces of text of the same kind are merged into
// one event, so how the input was cut does not show in the log.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/line_receiver.h"
#include "crypto/mime/message_receiver.h"

namespace mime_test {

using Events = std::vector<std::string>;

class EventLog {
 public:
  void Add(std::string event) {
    events_.push_back(std::move(event));
    textKind_.clear();
  }
  // Text of a kind ("Value", "Line", ...): appended to the last event when
  // that was text of the same kind.
  void Text(const std::string& kind, const char* begin, const char* end) {
    if (begin == end) return;
    if (textKind_ != kind) {
      events_.push_back(kind + " ");
      textKind_ = kind;
    }
    events_.back().append(begin, end);
  }
  const Events& events() const { return events_; }

 private:
  Events events_;
  std::string textKind_;
};

// Records a byte stream: "<kind>Begin", "<kind> text", "<kind>End".
class RecordingData : public DataReceiver {
 public:
  RecordingData(EventLog& log, std::string kind) : log_(log), kind_(std::move(kind)) {}
  void Begin() override { log_.Add(kind_ + "Begin"); }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    log_.Text(kind_, reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end));
  }
  void End() override { log_.Add(kind_ + "End"); }

 private:
  EventLog& log_;
  std::string kind_;
};

// Records line events: "<kind>Begin 0", "<kind> text", "EndLine 3 5",
// "<kind>End 9".
class RecordingLines : public LineReceiver {
 public:
  RecordingLines(EventLog& log, std::string kind) : log_(log), kind_(std::move(kind)) {}
  void Begin(std::uint64_t offset) override { log_.Add(kind_ + "Begin " + std::to_string(offset)); }
  void Receive(const char* begin, const char* end) override { log_.Text(kind_, begin, end); }
  void EndLine(std::uint64_t from, std::uint64_t to) override {
    log_.Add("EndLine " + std::to_string(from) + " " + std::to_string(to));
  }
  void End(std::uint64_t total) override { log_.Add(kind_ + "End " + std::to_string(total)); }

 private:
  EventLog& log_;
  std::string kind_;
};

// Records an entity: "Begin 0", "Field 0 name", the value as "ValueBegin",
// "Value text", "ValueEnd", "EndOfField 12", "EndOfHeaders 14", the body as
// "BodyBegin 14", "Body text", "EndLine ..", "BodyEnd 20", then "End 20".
class RecordingMessage : public MessageReceiver {
 public:
  explicit RecordingMessage(EventLog& log) : log_(log), value_(log, "Value"), body_(log, "Body") {}
  void Begin(std::uint64_t offset) override { log_.Add("Begin " + std::to_string(offset)); }
  DataReceiver& HeaderField(std::uint64_t start, const char* nameBegin,
                            const char* nameEnd) override {
    log_.Add("Field " + std::to_string(start) + " " + std::string(nameBegin, nameEnd));
    return value_;
  }
  void EndOfField(std::uint64_t offset) override {
    log_.Add("EndOfField " + std::to_string(offset));
  }
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override {
    log_.Add("EndOfHeaders " + std::to_string(bodyStart));
    return body_;
  }
  void End(std::uint64_t offset) override { log_.Add("End " + std::to_string(offset)); }

 private:
  EventLog& log_;
  RecordingData value_;
  RecordingLines body_;
};

// A fresh stage under test: the input goes into Input(); the events are in
// log.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual DataReceiver& Input() = 0;
  EventLog log;
};

// A subject whose input is a LineMaker in front of a LineReceiver stage.
class LineSubject : public Subject {
 public:
  DataReceiver& Input() override { return lines_.SetReceiver(&Stage()); }
  virtual LineReceiver& Stage() = 0;

 private:
  LineMaker lines_;
};

using SubjectFactory = std::function<std::unique_ptr<Subject>()>;

namespace detail {

inline Events Feed(const SubjectFactory& make, std::string_view input,
                   const std::vector<std::size_t>& pieces, std::string* failure) {
  std::unique_ptr<Subject> subject = make();
  auto bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  DataReceiver& receiver = subject->Input();
  try {
    receiver.Begin();
    std::size_t offset = 0;
    for (std::size_t length : pieces) {
      receiver.Receive(bytes + offset, bytes + offset + length);
      offset += length;
    }
    receiver.End();
  } catch (const std::exception& error) {
    *failure = error.what();
  }
  return subject->log.events();
}

}  // namespace detail

// Feeds the input whole, one byte at a time, and in random pieces (empty ones
// included) from a fixed seed, each to a fresh subject; expects the same
// events (and the same exception text, if one is thrown) every time. Returns
// the events of the whole input; `failure` gets the exception's text.
inline Events EventsInEveryChunking(const SubjectFactory& make, std::string_view input,
                                    std::string* failure = nullptr) {
  std::string wholeFailure;
  Events whole = detail::Feed(make, input, {input.size()}, &wholeFailure);
  std::vector<std::vector<std::size_t>> ways;
  ways.emplace_back(input.size(), 1);
  std::mt19937 random(20240611u + static_cast<unsigned>(input.size()));
  for (int round = 0; round != 8; ++round) {
    std::vector<std::size_t> pieces;
    for (std::size_t left = input.size(); left != 0;) {
      std::size_t length = std::min<std::size_t>(left, random() % 7);
      pieces.push_back(length);
      left -= length;
    }
    ways.push_back(std::move(pieces));
  }
  for (const std::vector<std::size_t>& pieces : ways) {
    std::string pieceFailure;
    Events events = detail::Feed(make, input, pieces, &pieceFailure);
    if (events != whole || pieceFailure != wholeFailure) {
      ADD_FAILURE() << "cut into " << pieces.size() << " pieces, the input gives other events\n"
                    << "  whole: " << testing::PrintToString(whole) << " " << wholeFailure << "\n"
                    << "  cut:   " << testing::PrintToString(events) << " " << pieceFailure;
      break;
    }
  }
  if (failure != nullptr) {
    *failure = wholeFailure;
  } else if (!wholeFailure.empty()) {
    ADD_FAILURE() << "unexpected exception: " << wholeFailure;
  }
  return whole;
}

}  // namespace mime_test
