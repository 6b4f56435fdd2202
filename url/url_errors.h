// The exceptions of the URL classes. The URLInfo accessors throw the
// InvalidURLInfoUse family, whose texts name the missing part; the other
// classes carry no data and their text is their class name.
#pragma once

#include "base/strings/debuggable_exception.h"
#include "base/errors/exception_pl.h"

// A part of a parsed URL was asked for that the URL does not have.
class InvalidURLInfoUse : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("InvalidURLInfoUse")
};

// Asked for the scheme or the scheme-specific part of a URL without scheme.
class NoSchemeError : public InvalidURLInfoUse {
 public:
  NoSchemeError();
  OXL_EXCEPTION_TYPE_NAME("NoSchemeError")
};

// Asked for the port test of a URL without authority.
class NoAuthorityError : public InvalidURLInfoUse {
 public:
  NoAuthorityError();
  OXL_EXCEPTION_TYPE_NAME("NoAuthorityError")
};

// Asked for the user information of a URL without '@' in its authority.
class NoUserInfoError : public InvalidURLInfoUse {
 public:
  NoUserInfoError();
  OXL_EXCEPTION_TYPE_NAME("NoUserInfoError")
};

// Asked for the host of a URL without authority.
class NoHostError : public InvalidURLInfoUse {
 public:
  NoHostError();
  OXL_EXCEPTION_TYPE_NAME("NoHostError")
};

// Asked for the port of a URL without port, or with an empty one.
class NoPortError : public InvalidURLInfoUse {
 public:
  NoPortError();
  OXL_EXCEPTION_TYPE_NAME("NoPortError")
};

// Asked for a port that is not an unsigned 32-bit decimal numeral.
class InvalidPortNumber : public InvalidURLInfoUse {
 public:
  InvalidPortNumber();
  OXL_EXCEPTION_TYPE_NAME("InvalidPortNumber")
};

// Asked for the path of a URL that has none.
class NoPathError : public InvalidURLInfoUse {
 public:
  NoPathError();
  OXL_EXCEPTION_TYPE_NAME("NoPathError")
};

// Asked for the query of a URL without '?'.
class NoQueryError : public InvalidURLInfoUse {
 public:
  NoQueryError();
  OXL_EXCEPTION_TYPE_NAME("NoQueryError")
};

// Asked for the fragment of a URL without '#'.
class NoFragmentError : public InvalidURLInfoUse {
 public:
  NoFragmentError();
  OXL_EXCEPTION_TYPE_NAME("NoFragmentError")
};

// URLBuilder::SetPath was given a narrow text with a byte of 0x80 or above.
class URLPathNonAscii : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("URLPathNonAscii")
};

// URLBuilder::SetAuthority was given user information with a byte of 0x80 or
// above.
class URLEncodedDataNonAscii : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("URLEncodedDataNonAscii")
};

// FirstURLPathComponent was given a path that is empty after its leading '/'.
class NoSuchURLPathComponent : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoSuchURLPathComponent")
};
