#include "base/files/text_file.h"

#include <cstring>
#include <memory>

#include "base/charsets/icu_converter.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/strings/byte_cursor.h"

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
  CopiedUString<UTF8> collected;
  {
    WindowsPlatform::FileReadingPath path(file, false);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunkSize]);
    // Read until a read brings nothing, whatever size the system reports:
    // the pseudo-files of /proc and /sys report none, and a file that grew
    // since is read whole too.
    FileReader reader(path, 0);
    for (;;) {
      ByteCursor out{buffer.get(), buffer.get() + kChunkSize};
      reader.Read(out);
      if (out.position == buffer.get()) break;
      collected.Append(UTextRange<UTF8>(reinterpret_cast<const char*>(buffer.get()),
                                        reinterpret_cast<const char*>(out.position)));
    }
  }
  if (collected.IsEmpty()) return CopiedUString<UTF8>();

  const EncodedTextRange in =
      DetectByteOrderMark(reinterpret_cast<const std::uint8_t*>(collected.begin()),
                          reinterpret_cast<const std::uint8_t*>(collected.end()), defaultName);
  ICUConverter converter(in.charset.Text(), ICUConverter::Substitute, true);
  CopiedUString<UTF8> text;
  CharacterSetResult result = converter.ToUTF8(in, text);
  if (!result.Succeeded()) throw result;
  return text;
}
