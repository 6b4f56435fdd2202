// A request receiver that records the headers sent through it, each value
// as one string, and counts the EndHeader calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/pipeline/string_receiver.h"
#include "http/http_request_receiver.h"

class HeaderRecorder : public HTTPRequestReceiver {
 public:
  DataReceiver& BeginHeader(const UTextRange<UTF8>& name) override {
    headers.emplace_back(std::string(name.begin(), name.end()), "");
    value_.SetReceiver(&headers.back().second);
    return value_;
  }
  void EndHeader() override { ++ended; }

  std::vector<std::pair<std::string, std::string>> headers;
  int ended = 0;

 private:
  StringReceiver value_;
};
