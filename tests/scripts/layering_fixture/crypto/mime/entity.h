#pragma once

#include "base/json/value.h"
#include "crypto/certificate.h"
