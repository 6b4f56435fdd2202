// The process-wide list of exception translators and CaptureCurrentException,
// which boxes the exception being handled with their help.
//
// A translator, called inside a handler, throws the exception being handled
// again, catches exactly one class T and stores a new box holding a copy of
// it; any other exception leaves the translator unchanged. The list is asked
// newest first, so a translator for a specific class registered after the
// standard-exception translator is asked before it, though every exception
// class of the system is a std::exception.
//
// Translators are registered explicitly, never by static objects: the
// program's start-up calls RegisterCoreExceptionTranslators once, handing it
// the translators of the code above the core that belong to start-up; such
// code registers the rest itself when it first needs them, each time
// registering the standard-exception translator first:
//
//   RegisterExceptionTranslator(&TranslateException<std::exception>);
//   RegisterExceptionTranslator(&TranslateException<CertificateRevoked>);
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/errors/caught_exception.h"
#include "base/sync/locked_access.h"

using ExceptionTranslator = void (*)(std::unique_ptr<CaughtException>& box);

// The translator for class T: boxes a caught T as CaughtExceptionOfType<T>.
// TranslateException<std::exception> is the standard-exception translator,
// which boxes any std::exception as a CopiedStdException with its what()
// text.
template <class T>
void TranslateException(std::unique_ptr<CaughtException>& box) {
  try {
    throw;
  } catch (const T& exception) {
    box = std::make_unique<CaughtExceptionOfType<T>>(exception);
  }
}

// The list, in order of registration, handed out with its lock entered; the
// lock is left when the access ends. List and lock are made on first use.
LockedAccess<std::vector<ExceptionTranslator>> ExceptionTranslators();

// Appends the translator under the list's lock unless it is there already (a
// repeated registration changes nothing). A null translator is ignored.
void RegisterExceptionTranslator(ExceptionTranslator translator);

// The start-up registrations, in this order: the standard-exception
// translator; then startUpTranslators, in their order (the translators that
// code above the core registers at start-up, right after the standard one);
// then the translators of Windows::Error and StopRequest. Repeating the call
// changes nothing.
void RegisterCoreExceptionTranslators(std::span<const ExceptionTranslator> startUpTranslators = {});

// Boxes the exception being handled; call it only inside a handler. Under
// the list's lock the translators are tried newest first: the first that
// returns a box gives the result; one that throws (the exception was not
// its class, or making the box failed) passes to the next. When none gives a
// box, the result holds an ExceptionCannotBeCopied. Never null.
std::unique_ptr<CaughtException> CaptureCurrentException();
