/*
 * Supplies defaults that discard events and content, so a subclass overrides just the parts it
 * needs.
 */
#include "base/pipeline/structured_field_receiver.h"

#include "base/pipeline/ignore_receivers.h"

void StructuredFieldReceiver::Begin() {}
void StructuredFieldReceiver::Delimiter(char) {}
DataReceiver& StructuredFieldReceiver::Atom() { return ReturnIgnoreDataReceiver(); }
// The call is virtual: a subclass that overrides Atom alone also receives quoted strings there.
DataReceiver& StructuredFieldReceiver::QuotedString() { return Atom(); }
DataReceiver& StructuredFieldReceiver::DomainLiteral() { return ReturnIgnoreDataReceiver(); }
DataReceiver& StructuredFieldReceiver::Comment() { return ReturnIgnoreDataReceiver(); }
void StructuredFieldReceiver::End() {}
