#include "cli/request_command.h"

#include "core/exception_pl.h"

CopiedUString<UTF8> RunRequestCommand(const CLIConfiguration& /*configuration*/,
                                      HTTPMethod /*method*/,
                                      const UTextRange<UTF8>& /*resourcePath*/,
                                      const ParameterList& /*parameters*/,
                                      const UTextRange<UTF8>& /*body*/,
                                      const UTextRange<UTF8>& /*outFile*/) {
  throw ExceptionPL(UTextRange<UTF8>("not built yet"));
}
