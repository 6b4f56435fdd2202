/*
 * Supplies the empty Begin for lexemes that need no per-token setup.
 */
#include "base/languages/lexeme.h"

Lexeme::~Lexeme() = default;

void Lexeme::Begin(std::uint64_t) {}
