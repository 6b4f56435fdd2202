/*
 * Rethrows the current exception to sort it by class; DebuggableException is caught before
 * std::exception so that its Message is used rather than what().
 */
#include "base/errors/current_exception_text.h"

#include <exception>

#include "base/strings/debuggable_exception.h"

CopiedUString<UTF8> CurrentExceptionText() {
  try {
    throw;
  } catch (const DebuggableException& e) {
    return CopiedUString<UTF8>(e.Message());
  } catch (const std::exception& e) {
    return CopiedUString<UTF8>(UTextRange<UTF8>(e.what()));
  } catch (...) {
    return CopiedUString<UTF8>("No diagnostic message available");
  }
}
