#pragma once

#include "base/json/value.h"
#include "base/strings/text.h"
