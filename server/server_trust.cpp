#include "server/server_trust.h"

bool VerifyServerCertificate(X509_STORE_CTX*, ServerDataSource&) { return false; }
