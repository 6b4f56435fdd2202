// JSONWriter: writes compact JSON text (no spaces, no line breaks) to a text
// receiver, one call per construct.
//
// The writer keeps one piece of state, whether a ',' is due before the next
// item, and neither checks nor tracks the structure it writes: the caller
// writes BeginDocument, exactly one value (a String, a Null, or an object of
// Name and value pairs, or an array of values) and EndDocument. Nothing is
// buffered; exceptions of the receiver pass out, with the text written so far
// left written. There is no operation for numbers or booleans.
#pragma once

#include "base/strings/utext_range.h"
#include "base/strings/utext_receiver.h"

class JSONWriter {
 public:
  // The output is not owned and must outlive the writer.
  explicit JSONWriter(UTextReceiver<UTF8>& output) noexcept : output_(&output) {}
  virtual ~JSONWriter() = default;

  // The output's Begin and End.
  virtual JSONWriter& BeginDocument();
  virtual JSONWriter& EndDocument();
  virtual JSONWriter& BeginObject();
  virtual JSONWriter& EndObject();
  // A member name: the escaped name in quotes and ':'.
  virtual JSONWriter& Name(const UTextRange<UTF8>& name);
  virtual JSONWriter& BeginArray();
  virtual JSONWriter& EndArray();
  // A string value: the escaped text in quotes.
  virtual JSONWriter& String(const UTextRange<UTF8>& text);
  // Writes "," when one is due; one is due afterwards.
  virtual void Separate();
  // Writes "," when one is due, then the bracket; none is due afterwards.
  virtual void Open(const UTextRange<UTF8>& bracket);
  // Writes the bracket; a "," is due afterwards.
  virtual void Close(const UTextRange<UTF8>& bracket);

  JSONWriter& Null();

 private:
  void Quoted(const UTextRange<UTF8>& text);

  UTextReceiver<UTF8>* output_;
  bool commaDue_ = false;
};

// JSONWriter::BeginObject and JSONWriter::EndObject.
void WriteJSONObjectBegin(JSONWriter& writer);
void WriteJSONObjectEnd(JSONWriter& writer);
// JSONWriter::String.
void WriteJSONString(JSONWriter& writer, UTextRange<UTF8> text);
void WriteJSONStringRange(JSONWriter& writer, const UTextRange<UTF8>& text);
