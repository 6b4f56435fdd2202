/*
 * Each call writes its piece of JSON straight to the receiver, and commaDue_ alone decides where
 * commas go. Names and values pass through Separate, brackets through Open and Close, so each
 * construct leaves the flag right for the next.
 */
#include "base/json/json_writer.h"

#include "base/json/json_escaper.h"

namespace {
void Write(UTextReceiver<UTF8>& output, const UTextRange<UTF8>& text) {
  output.Receive(text.begin(), text.end());
}
}  // namespace

JSONWriter& JSONWriter::BeginDocument() {
  output_->Begin(0);
  return *this;
}

JSONWriter& JSONWriter::EndDocument() {
  output_->End();
  return *this;
}

JSONWriter& JSONWriter::BeginObject() {
  Open("{");
  return *this;
}

JSONWriter& JSONWriter::EndObject() {
  Close("}");
  return *this;
}

JSONWriter& JSONWriter::Name(const UTextRange<UTF8>& name) {
  Separate();
  Quoted(name);
  Write(*output_, ":");
  // The value must follow the colon without a comma; writing that value makes one due again, so a
  // second name is preceded by ','.
  commaDue_ = false;
  return *this;
}

JSONWriter& JSONWriter::BeginArray() {
  Open("[");
  return *this;
}

JSONWriter& JSONWriter::EndArray() {
  Close("]");
  return *this;
}

JSONWriter& JSONWriter::String(const UTextRange<UTF8>& text) {
  Separate();
  Quoted(text);
  return *this;
}

JSONWriter& JSONWriter::Null() {
  Separate();
  Write(*output_, "null");
  return *this;
}

void JSONWriter::Separate() {
  if (commaDue_) Write(*output_, ",");
  commaDue_ = true;
}

void JSONWriter::Open(const UTextRange<UTF8>& bracket) {
  if (commaDue_) Write(*output_, ",");
  Write(*output_, bracket);
  commaDue_ = false;
}

// The flag is not consulted before the bracket, so an empty array comes out as [] and no comma
// precedes a closing bracket.
void JSONWriter::Close(const UTextRange<UTF8>& bracket) {
  commaDue_ = true;
  Write(*output_, bracket);
}

void JSONWriter::Quoted(const UTextRange<UTF8>& text) {
  Write(*output_, "\"");
  // Only the text between the quotes is escaped, directly into the output.
  EscapeJSONText(text, *output_);
  Write(*output_, "\"");
}

void WriteJSONObjectBegin(JSONWriter& writer) { writer.BeginObject(); }
void WriteJSONObjectEnd(JSONWriter& writer) { writer.EndObject(); }
void WriteJSONString(JSONWriter& writer, UTextRange<UTF8> text) { writer.String(text); }
void WriteJSONStringRange(JSONWriter& writer, const UTextRange<UTF8>& text) {
  writer.String(text);
}
