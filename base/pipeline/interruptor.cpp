/*
 * Gives the default check an empty body and builds the shared instance on first use.
 */
#include "base/pipeline/interruptor.h"

void Interruptor::Check() {}

Interruptor& Interruptor::Instance() {
  static Interruptor instance;
  return instance;
}
