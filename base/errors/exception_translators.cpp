/*
 * Turns the exception being handled into an owned box by asking a process-wide list of translators
 * under one lock. Registration appends and capture walks backwards, so registering late means
 * being asked early; the std::exception translator goes in first because it would otherwise take
 * the more specific classes.
 */
#include "base/errors/exception_translators.h"

#include <algorithm>
#include <cstddef>
#include <exception>

#include "base/errors/windows_error.h"
#include "base/strings/debuggable_exception.h"
#include "base/sync/critical_section.h"

namespace {

struct TranslatorList {
  CriticalSection lock;
  std::vector<ExceptionTranslator> translators;
};

TranslatorList& TheList() {
  static TranslatorList list;
  return list;
}

}  // namespace

LockedAccess<std::vector<ExceptionTranslator>> ExceptionTranslators() {
  TranslatorList& list = TheList();
  return LockedAccess<std::vector<ExceptionTranslator>>(&list.translators, list.lock.Lock());
}

void RegisterExceptionTranslator(ExceptionTranslator translator) {
  if (translator == nullptr) return;
  // Held over both the search and the append, so two threads cannot add the same translator twice.
  LockedAccess<std::vector<ExceptionTranslator>> translators = ExceptionTranslators();
  if (std::find(translators->begin(), translators->end(), translator) == translators->end()) {
    translators->push_back(translator);
  }
}

void RegisterCoreExceptionTranslators(std::span<const ExceptionTranslator> startUpTranslators) {
  RegisterExceptionTranslator(&TranslateException<std::exception>);
  for (ExceptionTranslator translator : startUpTranslators) RegisterExceptionTranslator(translator);
  RegisterExceptionTranslator(&TranslateException<Windows::Error>);
  RegisterExceptionTranslator(&TranslateException<StopRequest>);
}

std::unique_ptr<CaughtException> CaptureCurrentException() {
  // With three translators the indices run 2, 1, 0; one registered meanwhile lands at 3 and is
  // first asked by the next capture.
  LockedAccess<std::vector<ExceptionTranslator>> translators = ExceptionTranslators();
  // By index: a translator may register another (the lock is recursive),
  // which appends and may move the vector's storage.
  for (std::size_t i = translators->size(); i-- != 0;) {
    std::unique_ptr<CaughtException> box;
    try {
      (*translators)[i](box);
    } catch (...) {
      // A translator for another class lets the rethrown exception escape, which ends up here.
      continue;
    }
    if (box != nullptr) return box;
  }
  return std::make_unique<CaughtExceptionOfType<ExceptionCannotBeCopied>>(
      ExceptionCannotBeCopied());
}
