#include "cli/login_commands.h"

#include "cli/console_output.h"
#include "core/exception_pl.h"

namespace {

constexpr std::size_t kMaxUserNameBytes = 255;

[[noreturn]] void NotBuiltYet() { throw ExceptionPL(UTextRange<UTF8>("not built yet")); }

}  // namespace

bool PasswordLogin(const UTextRange<UTF8>& /*server*/, const UTextRange<UTF8>& user,
                   const UTextRange<UTF8>& /*password*/, const UTextRange<UTF8>& /*masthead*/) {
  if (user.Length() > kMaxUserNameBytes) {
    WriteErrorLine(UTextRange<UTF8>("The User name exceeds the maximum value of 255 bytes."));
    return false;
  }
  NotBuiltYet();
}

bool TokenLogin(const UTextRange<UTF8>& /*server*/, const UTextRange<UTF8>& /*token*/,
                const UTextRange<UTF8>& /*masthead*/) {
  NotBuiltYet();
}

bool WindowsAuthenticationLogin(const UTextRange<UTF8>& /*server*/,
                                const UTextRange<UTF8>& /*masthead*/) {
  NotBuiltYet();
}
