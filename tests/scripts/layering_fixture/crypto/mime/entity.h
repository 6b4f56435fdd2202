#pragma once

#include "base/json/value.h"
#include "crypto/x509/certificate.h"
