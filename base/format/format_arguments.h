// FormatArguments<N>: a format string with N argument texts, built by
// chaining, then expanded:
//
//   FormatArguments<2>(FormatArguments<1>(FormatString("HTTP Error {code}: {error}"), code),
//                      error).Expand()
//
// The arguments are bound to the variables of the key text in the order the
// variables appear, and the effective text is expanded. Everything is a view:
// the format texts and arguments must outlive the expansion. Callers whose
// count of arguments is known only at run time use ExpandFormatString.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "base/format/format_string.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// Binds the arguments to the key text of the format string and expands its
// effective text. Throws the formatter's exceptions (format_errors.h).
CopiedUString<UTF8> ExpandFormatString(const FormatString& format,
                                       std::span<const UTextRange<UTF8>> arguments);

template <std::size_t N>
class FormatArguments {
 public:
  // What this step extends: the format string for the first argument, the
  // arguments so far for any further one.
  using Previous = std::conditional_t<N == 1, FormatString, FormatArguments<N - 1>>;

  // Copies the format string and the texts so far and appends the text.
  FormatArguments(const Previous& previous, const UTextRange<UTF8>& text) noexcept
      : format_(FormatOf(previous)) {
    if constexpr (N > 1) {
      for (std::size_t i = 0; i != N - 1; ++i) arguments_[i] = previous.Arguments()[i];
    }
    arguments_[N - 1] = text;
  }

  // The expanded text.
  CopiedUString<UTF8> Expand() const { return ExpandFormatString(format_, arguments_); }

  const FormatString& Format() const noexcept { return format_; }
  std::span<const UTextRange<UTF8>, N> Arguments() const noexcept { return arguments_; }

 private:
  static const FormatString& FormatOf(const Previous& previous) noexcept {
    if constexpr (N == 1) {
      return previous;
    } else {
      return previous.Format();
    }
  }

  FormatString format_;
  UTextRange<UTF8> arguments_[N];
};
