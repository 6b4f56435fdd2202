/*
 * Supplies empty start and finish steps, so a derived receiver must define only Arrived.
 */
#include "base/pipeline/arrival_time_receiver.h"

void ArrivalTimeReceiver::Start() {}
void ArrivalTimeReceiver::Finish() {}
