/*
 * Hands out one shared thread-local pointer, constructed on first call.
 */
#include "base/settings/verify_ssl_parameters.h"

ThreadLocalPtr<VerifySSLParameters, DisposeByDeleting>& ThreadVerifySSLParameters() {
  static ThreadLocalPtr<VerifySSLParameters, DisposeByDeleting> pointer;
  return pointer;
}
