/*
 * Drives the OpenSSL BIO wrappers with the kinds of endpoint used here: a DataWriter, a byte range
 * in memory, a file named by a UTF-8 path and a digest filter. Bytes go in through WriteBIO or
 * PEMWriteX509 and are checked where they come out: in RecordingWriter, in a buffer, on disk or as
 * a hash value. Failures are told apart by exception class, and refused reads by their text too.
 * The digest table that the digest BIOs and hash values draw on is tested last. Tests that call
 * test_pki::SetUpWithoutFips do so before they touch OpenSSL.
 */
#include "crypto/openssl/bio.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include "base/errors/resource_shortage.h"
#include "crypto/x509/digest_table.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/verify/openssl_hash_value.h"
#include "tests/crypto/test_pki.h"
#include "tests/win32/descriptors_taken.h"

namespace {

// Records every Write; throws on the first one when asked to.
class RecordingWriter : public DataWriter {
 public:
  explicit RecordingWriter(bool fail = false) : fail_(fail) {}
  DataWriter& Write(const std::uint8_t* begin, const std::uint8_t* end) override {
    // Throws before recording, so a refused write leaves the list as it was.
    if (fail_) throw std::runtime_error("writer refused");
    writes.emplace_back(begin, end);
    return *this;
  }
  // How the bytes are split over writes is up to the BIO, so contents are compared joined.
  std::string Joined() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }
  // One element for each Write call, an empty one included, so calls can be counted as well as
  // bytes compared.
  std::vector<std::string> writes;

 private:
  bool fail_;
};

const std::uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(WritingBIO, PEMArrivesInWritesAndFlushPassesNothing) {
  const OpenSSL::X509Ptr certificate = test_pki::Certificate("site-first.pem");
  RecordingWriter writer;
  OpenSSL::BIOPtr bio;
  OpenSSL::NewWritingBIO(bio, writer);
  OpenSSL::PEMWriteX509(bio.Get(), certificate.Get());
  EXPECT_FALSE(writer.writes.empty());
  // Compared byte for byte, so site-first.pem must hold just the PEM block as OpenSSL lays it out,
  // with no text around it.
  EXPECT_EQ(writer.Joined(), test_pki::ReadFile(test_pki::Path("site-first.pem")));
  const std::size_t writes = writer.writes.size();
  OpenSSL::FlushBIO(bio.Get());
  EXPECT_EQ(writer.writes.size(), writes);
}

// The writer's std::runtime_error does not reach the caller, who sees the failure of the PEM write
// instead: a C++ exception must not unwind through OpenSSL's C frames.
TEST(WritingBIO, AThrowingWriterFailsThePEMWrite) {
  const OpenSSL::X509Ptr certificate = test_pki::Certificate("site-first.pem");
  RecordingWriter writer(true);
  OpenSSL::BIOPtr bio;
  OpenSSL::NewWritingBIO(bio, writer);
  EXPECT_THROW(OpenSSL::PEMWriteX509(bio.Get(), certificate.Get()), PEMWriteX509Failed);
}

TEST(WriteBIO, EmptyRangesDoNotCallOpenSSL) {
  // A null BIO would make BIO_write fail: nothing may reach it.
  const std::uint8_t byte = 0;
  EXPECT_NO_THROW(OpenSSL::WriteBIO(nullptr, &byte, &byte));
  // Begin lies one past end: a reversed range counts as empty and not as a huge length.
  EXPECT_NO_THROW(OpenSSL::WriteBIO(nullptr, &byte + 1, &byte));
  // One byte is a real write: it reaches the null BIO and fails, which shows that the two calls
  // above stopped earlier.
  EXPECT_THROW(OpenSSL::WriteBIO(nullptr, &byte, &byte + 1), BIOWriteFailed);
}

TEST(MemoryBIO, ReadsTheBytesAndAReversedRangeAsEmpty) {
  const std::string text = "abc";
  OpenSSL::BIOPtr bio;
  OpenSSL::NewMemoryBIO(bio, Bytes(text), Bytes(text) + text.size());
  char buffer[8] = {};
  // The buffer has room for 8 bytes, so the 3 is the length of the range and not the limit of the
  // read.
  EXPECT_EQ(BIO_read(bio.Get(), buffer, sizeof buffer), 3);
  // Begin is at index 2 and end at index 0, so a plain subtraction would give -2.
  OpenSSL::NewMemoryBIO(bio, Bytes(text) + 2, Bytes(text));
  // A memory BIO with nothing left returns 0 or a negative value, depending on its end-of-data
  // setting; either passes.
  EXPECT_LE(BIO_read(bio.Get(), buffer, sizeof buffer), 0);
}

TEST(FileBIO, WritesAndReadsAFileByItsUTF8Path) {
  test_pki::SetUpWithoutFips();
  // The name is "bio-été.txt", each é being the two UTF-8 bytes C3 A9.
  const std::string path = ::testing::TempDir() + "/bio-\xC3\xA9t\xC3\xA9.txt";
  const FileLocation file{UTextRange<UTF8>(std::string_view(path))};
  {
    OpenSSL::BIOPtr bio;
    OpenSSL::OpenFileBIOForWriting(bio, file);
    const std::string text = "written";
    OpenSSL::WriteBIO(bio.Get(), Bytes(text), Bytes(text) + text.size());
    OpenSSL::FlushBIO(bio.Get());
  }
  EXPECT_EQ(test_pki::ReadFile(path), "written");
  OpenSSL::BIOPtr reader;
  EXPECT_NO_THROW(OpenSSL::OpenFileBIOForReading(reader, file));
  // On POSIX the name goes at once, even while reader has the file open, so the next open by that
  // name must fail.
  std::remove(path.c_str());
  EXPECT_THROW(OpenSSL::OpenFileBIOForReading(reader, file), BIO_read_filenameFailed);
  EXPECT_THROW(OpenSSL::OpenFileBIOForWriting(
                   reader, FileLocation(UTextRange<UTF8>("/nonexistent/dir/file"))),
               BIO_write_filenameFailed);
}

// Reading takes a regular file only and never waits for one that is none
// (a FIFO without a writer would hold the caller for ever); every refusal
// carries the reasons OpenSSL's own open of a missing file gives.
TEST(FileBIO, ReadingRefusesWhatIsNoRegularFileNamingIt) {
  test_pki::SetUpWithoutFips();
  const std::string directory = ::testing::TempDir() + "/bio-refused";
  // A FIFO left by an earlier run would make mkfifo fail.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory + "/folder");
  ASSERT_EQ(::mkfifo((directory + "/fifo").c_str(), 0600), 0);

  // What OpenSSL says of the missing file itself, as the reference.
  const std::string missing = directory + "/missing";
  {
    OpenSSL::BIOPtr stock;
    OpenSSL::NewBIO(stock, BIO_s_file());
    std::string name = missing;
    ASSERT_LE(BIO_ctrl(stock.Get(), BIO_C_SET_FILENAME, BIO_CLOSE | BIO_FP_READ, name.data()), 0);
  }
  // Making the exception takes the codes that the failed open above has just queued, so nothing
  // that uses OpenSSL may come between. It also leaves the queue empty for the loop.
  const std::string expected = BIO_read_filenameFailed().what();

  // A missing file as OpenSSL reports it; what is no regular file by name.
  for (const std::string& path : {missing, directory + "/fifo", directory + "/folder"}) {
    OpenSSL::BIOPtr reader;
    try {
      OpenSSL::OpenFileBIOForReading(reader, FileLocation(UTextRange<UTF8>(std::string_view(path))));
      // Records the failure without leaving the test, so the other paths are still tried and the
      // directory is removed.
      ADD_FAILURE() << path << " was opened";
    } catch (const BIO_read_filenameFailed& refused) {
      EXPECT_EQ(refused.what(), path == missing
                                    ? expected
                                    : "\"" + path + "\" is not a regular file. (class "
                                      "BIO_read_filenameFailed)");
    }
    EXPECT_FALSE(reader);
  }
  std::filesystem::remove_all(directory);
}

TEST(FileBIO, ReadingWithoutADescriptorLeftIsAShortage) {
  // The file is there: it is not known to be missing or unreadable.
  test_pki::SetUpWithoutFips();
  const std::string path = ::testing::TempDir() + "/bio-short.pem";
  { std::ofstream(path) << "text"; }
  const FileLocation file{UTextRange<UTF8>(std::string_view(path))};
  // The exception's classes are met once before no descriptor is left.
  try {
    throw ResourceShortage(UTextRange<UTF8>("x"), 4);
  } catch (const ResourceShortage& warm) {
    EXPECT_NE(warm.what(), nullptr);
  }
  win32::DWORD code = 0;
  std::string text;
  OpenSSL::BIOPtr reader;
  {
    const DescriptorsTaken taken;
    // Any other exception, such as a BIO_read_filenameFailed, would escape and fail the test. If
    // nothing is thrown, code stays 0 and the check after the block fails.
    try {
      OpenSSL::OpenFileBIOForReading(reader, file);
    } catch (const ResourceShortage& shortage) {
      // Only copied here; the comparisons wait until the block has ended and descriptors are free
      // again.
      code = shortage.Code();
      text = shortage.what();
    }
  }
  EXPECT_FALSE(reader);
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(text, "Failed to read \"" + path + "\": Windows Error 0x4: The system cannot open the file.");
  // With descriptors again, the file opens.
  OpenSSL::OpenFileBIOForReading(reader, file);
  EXPECT_TRUE(reader);
  std::filesystem::remove(path);
}

TEST(DigestBIO, ChainHashesToTheSinkAndIsFreedWhole) {
  test_pki::SetUpWithoutFips();
  // Two digest BIOs in front of a memory sink: SHA-256 and SHA-1 of "abc"
  // (FIPS 180-2 examples).
  OpenSSL::BIOPtr chain;
  // 672 is NID_sha256 and 64 is NID_sha1.
  OpenSSL::NewDigestBIO(chain, OpenSSL::DigestByNID(672));
  OpenSSL::BIOPtr sha1;
  OpenSSL::NewDigestBIO(sha1, OpenSSL::DigestByNID(64));
  // The chain is to own this BIO, so sha1 gives it up first, or it would be freed twice. The plain
  // pointer is kept to read the inner digest later.
  BIO* second = sha1.Release();
  chain.Push(second);
  // A digest BIO hashes what it passes on to the next one, so the chain needs a sink at its end
  // for the write to succeed.
  chain.Push(BIO_new(BIO_s_mem()));
  const std::string text = "abc";
  OpenSSL::WriteBIO(chain.Get(), Bytes(text), Bytes(text) + text.size());

  const OpenSSLHashValue sha256Value = OpenSSLHashValue::ReadFromDigestBIO(chain.Get(), 672);
  EXPECT_EQ(sha256Value.HexText(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Each digest is read from its own BIO: the read on the first one finishes SHA-256 and does not
  // go on down the chain.
  EXPECT_EQ(OpenSSLHashValue::ReadFromDigestBIO(second, 64).HexText(),
            "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Released, so that the holder does not free the first BIO again once the whole chain is gone.
  OpenSSL::FreeBIOChain(chain.Release());
  OpenSSL::FreeBIOChain(nullptr);
}

TEST(DigestBIO, ABIOWithoutDigestFailsTheRead) {
  test_pki::SetUpWithoutFips();
  RecordingWriter writer;
  OpenSSL::BIOPtr bio;
  OpenSSL::NewWritingBIO(bio, writer);
  EXPECT_THROW(OpenSSLHashValue::ReadFromDigestBIO(bio.Get(), 672), BIO_gets_Failed);
}

TEST(DigestTable, SupportedDigestsAreCachedOthersNull) {
  test_pki::SetUpWithoutFips();
  const EVP_MD* sha256 = OpenSSL::DigestByNID(672);
  ASSERT_NE(sha256, nullptr);
  // The same pointer, not just an equal digest: the second call is answered from the table.
  EXPECT_EQ(OpenSSL::DigestByNID(672), sha256);
  EXPECT_EQ(EVP_MD_get_type(sha256), 672);
  for (int nid : {4, 64, 673, 674, 675}) EXPECT_EQ(EVP_MD_get_type(OpenSSL::DigestByNID(nid)), nid);
  // 257 is NID_md4, which the table does not offer; the answer is null and not an exception, so
  // callers have to check it.
  EXPECT_EQ(OpenSSL::DigestByNID(257), nullptr);
}

TEST(OpenSSLHashValueTest, UnsupportedNIDAndEmptyValue) {
  try {
    // The constructor itself refuses the NID, so no value with an unsupported digest comes into
    // being.
    OpenSSLHashValue value(257);
    FAIL() << "no exception";
  } catch (const OpenSSLBadHashValueAlgorithm& error) {
    const UTextRange<UTF8> message = error.Message();
    EXPECT_EQ(std::string(message.begin(), message.end()),
              "Bad OpenSSLHashValue algorithm NID (257)");
  }
  EXPECT_EQ(OpenSSLHashValue().HexText(), "");
  // A value that has its algorithm but no hash yet prints like one that has neither.
  EXPECT_EQ(OpenSSLHashValue(673).HexText(), "");
}

}  // namespace
