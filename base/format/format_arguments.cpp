/*
 * Expands a format string in two steps: the arguments are bound to the variables of the key text,
 * then the effective text is expanded from that table.
 */
#include "base/format/format_arguments.h"

#include <vector>

#include "base/format/message_formatter.h"

CopiedUString<UTF8> ExpandFormatString(const FormatString& format,
                                       std::span<const UTextRange<UTF8>> arguments) {
  // The variable table lives on the stack for the usual handful of arguments.
  constexpr std::size_t kOnStack = 8;
  FormatVariable onStack[kOnStack];
  std::vector<FormatVariable> onHeap;
  FormatVariable* table = onStack;
  if (arguments.size() > kOnStack) {
    onHeap.resize(arguments.size());
    // Taken after the resize, which allocates the storage; the vector must not grow while the
    // table is in use.
    table = onHeap.data();
  }
  FormatVariable* tableEnd = table + arguments.size();
  // Binding by the key text lets an override reorder variables: for key "{a} {b}" and override
  // "{b} {a}" the first argument still belongs to a.
  BindFormatArguments(format.KeyText(), arguments.data(), arguments.data() + arguments.size(),
                      table, tableEnd);
  const UTextRange<UTF8>& text = format.EffectiveText();
  return ExpandFormat(FormatTokenIterator::Begin(text, table, tableEnd),
                      FormatTokenIterator::End(text, table, tableEnd));
}
