/*
 * Gives the std::exception box its own held type: copying through the base reference would slice,
 * so only the what() text is kept.
 */
#include "base/errors/caught_exception.h"

CaughtException::~CaughtException() = default;

CaughtExceptionOfType<std::exception>::CaughtExceptionOfType(const std::exception& exception)
    : held_(exception.what()) {}

void CaughtExceptionOfType<std::exception>::Rethrow() const { throw held_; }

const char* CaughtExceptionOfType<std::exception>::What() const noexcept { return held_.what(); }

UTextRange<UTF8> CaughtExceptionOfType<std::exception>::Message() const { return held_.Message(); }
