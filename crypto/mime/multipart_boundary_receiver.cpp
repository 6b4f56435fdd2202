/*
 * Gives the events empty bodies, so a derived receiver overrides just those it needs.
 */
#include "crypto/mime/multipart_boundary_receiver.h"

void MultipartBoundaryReceiver::Begin(std::uint64_t) {}
void MultipartBoundaryReceiver::Receive(const char*, const char*) {}
void MultipartBoundaryReceiver::EndLine(std::uint64_t, std::uint64_t) {}
void MultipartBoundaryReceiver::Boundary(std::uint64_t, std::uint64_t) {}
void MultipartBoundaryReceiver::CloseBoundary(std::uint64_t, std::uint64_t) {}
void MultipartBoundaryReceiver::End(std::uint64_t) {}
