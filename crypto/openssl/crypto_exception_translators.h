// The exception translators of the cryptography code that belong to the
// program's start-up: its start-up function hands them to
// RegisterCoreExceptionTranslators, which registers them right after the
// standard-exception translator:
//
//   RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
//
// So a PKCS7SignatureVerifyFailed that a signature check keeps for later
// keeps its class and its text.
#pragma once

#include <span>

#include "base/errors/exception_translators.h"

std::span<const ExceptionTranslator> CryptoStartUpExceptionTranslators();
