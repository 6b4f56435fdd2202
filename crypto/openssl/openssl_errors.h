// The wrapper exceptions: one class per failing OpenSSL call or operation,
// each an OpenSSLError that adds nothing but its name. A class named after
// an OpenSSL function keeps the function's name with "_Failed" or "Failed";
// otherwise the operation is named; WrongPKCS7Type and InvalidASN1_TIME name
// a condition.
#pragma once

#include "crypto/openssl/openssl_error.h"

// Certificates and stacks.
OXL_OPENSSL_ERROR(CreateX509Failed);
OXL_OPENSSL_ERROR(DuplicateX509_Failed);
OXL_OPENSSL_ERROR(SetX509IssuerName_Failed);
OXL_OPENSSL_ERROR(PEMReadX509Failed);
OXL_OPENSSL_ERROR(PEMWriteX509Failed);
OXL_OPENSSL_ERROR(SerialNumberFailed);
OXL_OPENSSL_ERROR(CreateX509StackFailed);
OXL_OPENSSL_ERROR(PushX509Failed);

// Trust stores and their verification contexts.
OXL_OPENSSL_ERROR(NewX509_STORE_Failed);
OXL_OPENSSL_ERROR(NewX509_OBJECT_Failed);
OXL_OPENSSL_ERROR(AddToX509_STORE_Failed);
OXL_OPENSSL_ERROR(X509_STORE_CTX_new_Failed);
OXL_OPENSSL_ERROR(X509_STORE_CTX_init_Failed);

// BIOs and digests.
OXL_OPENSSL_ERROR(NewBIOFailed);
OXL_OPENSSL_ERROR(NewDigestBIOFailed);
OXL_OPENSSL_ERROR(NewWritingBIOFailed);
OXL_OPENSSL_ERROR(BIOWriteFailed);
OXL_OPENSSL_ERROR(FlushBIOFailed);
OXL_OPENSSL_ERROR(BIO_read_filenameFailed);
OXL_OPENSSL_ERROR(BIO_write_filenameFailed);
OXL_OPENSSL_ERROR(BIO_gets_Failed);
OXL_OPENSSL_ERROR(EVP_add_digest_Failed);

// ASN.1 times and private object identifiers.
OXL_OPENSSL_ERROR(InvalidASN1_TIME);
OXL_OPENSSL_ERROR(RegisterX509ExtensionType_Failed);
OXL_OPENSSL_ERROR(ASN1_OBJECT_createFailed);

// Revocation lists, attributes and PKCS#7.
OXL_OPENSSL_ERROR(CreateX509_CRLStackFailed);
OXL_OPENSSL_ERROR(AddX509_CRLFailed);
OXL_OPENSSL_ERROR(RemoveX509_CRLFailed);
OXL_OPENSSL_ERROR(DuplicateX509_CRL_Failed);
OXL_OPENSSL_ERROR(DuplicateX509AttributeFailed);
OXL_OPENSSL_ERROR(CreateX509AttributeStackFailed);
OXL_OPENSSL_ERROR(X509_ATTRIBUTE_push_Failed);
OXL_OPENSSL_ERROR(X509AttributeStackWrittenSizeBoundFailed);
OXL_OPENSSL_ERROR(WriteX509AttributeStackFailed);
OXL_OPENSSL_ERROR(WrongPKCS7Type);
OXL_OPENSSL_ERROR(PKCS7SignatureVerifyFailed);
OXL_OPENSSL_ERROR(NoTrustedCertificates);
OXL_OPENSSL_ERROR(NewPKCS7MultipleSignaturesAttributeFailed);
OXL_OPENSSL_ERROR(DeserializePKCS7MultipleSignaturesAttributeFailed);
OXL_OPENSSL_ERROR(VerifyMultiSignaturesFailed);

// Random bytes and TLS.
OXL_OPENSSL_ERROR(RAND_bytesFailed);
OXL_OPENSSL_ERROR(SSL_new_Failed);
OXL_OPENSSL_ERROR(SSL_set_fd_Failed);

// The crypto set-up.
OXL_OPENSSL_ERROR(VOQ_FIPS_mode_set_Failed);
OXL_OPENSSL_ERROR(Load_Fips_Configuration_Failed);
OXL_OPENSSL_ERROR(OSSL_PROVIDER_load_Failed);

// Failures that read no error queue: their text is their type name.
class AddObjectToOpenSSLTablesFailed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("AddObjectToOpenSSLTablesFailed")
};
class GetCRLSupportingCertificatesFailed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("GetCRLSupportingCertificatesFailed")
};
class GetVOQIndirectRevocationFailed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("GetVOQIndirectRevocationFailed")
};
