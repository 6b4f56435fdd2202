/*
 * Both what and Message take their text from the virtual TypeName, so a derived class that
 * overrides only TypeName changes both.
 */
#include "base/strings/debuggable_exception.h"

DebuggableException::~DebuggableException() = default;

const char* DebuggableException::what() const noexcept { return TypeName(); }

UTextRange<UTF8> DebuggableException::Message() const { return UTextRange<UTF8>(TypeName()); }

const char* DebuggableException::TypeName() const noexcept { return "class DebuggableException"; }

NonDumpableException::~NonDumpableException() = default;
