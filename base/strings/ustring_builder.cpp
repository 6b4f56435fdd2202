/*
 * Instantiates the builder for UTF-8 and UTF-16, matching the header's extern declarations.
 */
#include "base/strings/ustring_builder.h"

template class UStringBuilder<UTF8>;
template class UStringBuilder<UTF16>;
