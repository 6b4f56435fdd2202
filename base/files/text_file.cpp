#include "base/files/text_file.h"

#include <cstring>
#include <memory>

#include "base/charsets/icu_converter.h"
#include "base/files/file_reading_loop.h"
#include "base/files/file_reading_path.h"

namespace {

struct ByteOrderMark {
  const char* bytes;
  std::size_t length;
  const char* name;
};

// Tested in this order: the four-byte marks before the two-byte ones.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8"}, {"\xFF\xFE\x00\x00", 4, "UTF-32LE"}, {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
    {"\xFF\xFE", 2, "UTF-16LE"},  {"\xFE\xFF", 2, "UTF-16BE"},
};

// Bytes read from the file at a time.
constexpr std::size_t kChunkSize = 65568;

}  // namespace

EncodedTextRange DetectByteOrderMark(const std::uint8_t* begin, const std::uint8_t* end,
                                     const ConstData<48>* defaultName) {
  std::size_t size = begin != nullptr && begin < end ? static_cast<std::size_t>(end - begin) : 0;
  for (const ByteOrderMark& mark : kMarks) {
    if (mark.length <= size && std::memcmp(begin, mark.bytes, mark.length) == 0) {
      return EncodedTextRange{ConstData<48>(UTextRange<UTF8>(mark.name)), begin + mark.length, end};
    }
  }
  EncodedTextRange range{ConstData<48>(), begin, end};
  if (defaultName != nullptr) range.charset = *defaultName;
  return range;
}

CopiedUString<UTF8> ReadTextFile(const FileLocation& file, const ConstData<48>* defaultName) {
  ConstData<48> label;
  CopiedUString<UTF8> collected;
  {
    WindowsPlatform::FileReadingPath path(file, false);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunkSize]);
    FileReadingLoop loop(buffer.get(), buffer.get() + kChunkSize, path, 0);
    if (loop.Remaining() == 0) return CopiedUString<UTF8>();
    EncodedTextRange first = DetectByteOrderMark(loop.ChunkBegin(), loop.ChunkEnd(), defaultName);
    label = first.charset;
    const std::uint8_t* chunk = first.begin;
    for (; loop.Remaining() != 0; loop.Next(), chunk = loop.ChunkBegin()) {
      collected.Append(UTextRange<UTF8>(reinterpret_cast<const char*>(chunk),
                                        reinterpret_cast<const char*>(loop.ChunkEnd())));
    }
  }

  ICUConverter converter(label.Text(), ICUConverter::Substitute, true);
  EncodedTextRange in{label, reinterpret_cast<const std::uint8_t*>(collected.begin()),
                      reinterpret_cast<const std::uint8_t*>(collected.end())};
  CopiedUString<UTF8> text;
  CharacterSetResult result = converter.ToUTF8(in, text);
  if (!result.Succeeded()) throw result;
  return text;
}
