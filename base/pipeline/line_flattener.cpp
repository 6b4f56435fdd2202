/*
 * Translates line events into calls on a byte receiver, dropping the offsets.
 */
#include "base/pipeline/line_flattener.h"

void LineFlattener::Begin(std::uint64_t) { target_->Begin(); }

void LineFlattener::Receive(const char* begin, const char* end) {
  target_->Receive(reinterpret_cast<const std::uint8_t*>(begin),
                   reinterpret_cast<const std::uint8_t*>(end));
}

void LineFlattener::EndLine(std::uint64_t, std::uint64_t) {
  target_->Receive(separatorBegin_, separatorEnd_);
}

void LineFlattener::End(std::uint64_t) {
  target_->End();
  // Attach must be called again before another stream, since Begin dereferences the target.
  target_ = nullptr;
}
