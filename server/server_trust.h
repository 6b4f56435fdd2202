// The data source's check of a server's TLS certificate.
#pragma once

#include <openssl/types.h>

class ServerDataSource;

// The verification callback that every data source installs
// (m_verifyCallback, with the data source as context); true accepts the
// server's certificate. The tests against the server's stored trust are
// not built yet: until they are, every certificate is refused.
bool VerifyServerCertificate(X509_STORE_CTX* storeContext, ServerDataSource& dataSource);
