/*
 * Gives the default report an empty body and builds the shared instance on first use.
 */
#include "base/pipeline/progress_receiver.h"

void ProgressReceiver::Progress(double) {}

ProgressReceiver& ProgressReceiver::Instance() {
  static ProgressReceiver instance;
  return instance;
}
