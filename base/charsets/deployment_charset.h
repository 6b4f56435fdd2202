// The process-wide deployment character set, and putting UTF-8 text into a
// named character set.
//
// SetDeploymentCharset or SetDeploymentCharsetLater runs once at start-up,
// before any other thread reads the names, and they are only read
// afterwards; a name set for later is found under a lock on its first read.
#pragma once

#include <functional>
#include <string>

#include "base/charsets/encoded_data.h"
#include "base/charsets/icu_converter.h"
#include "base/errors/charset_conversion_result.h"
#include "base/strings/const_data.h"
#include "base/strings/utext_range.h"

// The deployment character set: "US-ASCII" until SetDeploymentCharset runs.
const ConstData<48>& DeploymentCharsetName();
// "UTF-8", always.
const ConstData<48>& UTF8CharsetName();
// The canonical name of ICU's default converter as SetDeploymentCharset
// found it: "US-ASCII" until then.
const ConstData<48>& DefaultConverterCharsetName();

// Makes the deployment character set the canonical name of the converter for
// the name (empty: ICU's default converter). A name ICU cannot open gives
// DefaultCharsetName() instead, without a report. Also records the canonical
// name of ICU's default converter. Throws ConstDataCapacityExceeded for a
// canonical name longer than 48 bytes.
void SetDeploymentCharset(const std::string& name);

// SetDeploymentCharset with the name the function gives, run when one of
// the two names is first read rather than now: finding them needs ICU, which
// most runs of the program need for nothing else. Until then the names keep
// their values. What the function or SetDeploymentCharset throws reaches
// that reader (and the next one tries again).
void SetDeploymentCharsetLater(std::function<std::string()> name);

// The text in the character set, labelled with its converter's canonical
// name (not with the name given); an empty text gives no bytes. The action
// treats what the set cannot take; illegal input always stops. Throws the
// CharacterSetResult of a failed conversion, the ICUResult of a converter
// that cannot be opened, and ConstDataCapacityExceeded.
EncodedData EncodeText(const ConstData<48>& charset, UTextRange<UTF8> text,
                       ICUConverter::CharacterAction action);

// Whether the UTF-8 text can be put into the target character set unchanged:
// success, or the failing result (ICU's code, the ICU function that failed
// and the offending units). Into a UTF-8 target the text is checked to be
// well-formed UTF-8; into another, its bytes there must read back as the
// text, else the result is U_INVALID_CHAR_FOUND from "CheckTextEncodable"
// with the first character that does not. Returned, not thrown;
// NamedNotIANAUTF8Encoding and ConstDataCapacityExceeded propagate.
CharacterSetResult CheckTextEncodable(UTextRange<UTF8> text, const ConstData<48>& target);
