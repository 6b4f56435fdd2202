// VerifySSLParameters: the HTTP client's TLS verification parameters for the
// calling thread, held on the heap through a process-wide thread-local
// pointer that owns them.
#pragma once

#include <memory>
#include <string>

#include "base/strings/copied_ustring.h"
#include "base/threads/thread_local_ptr.h"

struct VerifySSLParameters {
  // Declared in the reverse of the order in which they are released.
  std::unique_ptr<std::string> ownedText;
  std::string secondText;
  std::unique_ptr<unsigned char[]> buffer;
  std::string firstText;
  CopiedUString<UTF8> name;
};

// The process-wide pointer to the calling thread's parameters, made on first
// use; a replaced or cleared value is deleted. Throws Windows::Error when no
// TLS slot is left (the next call tries again).
ThreadLocalPtr<VerifySSLParameters, DisposeByDeleting>& ThreadVerifySSLParameters();
