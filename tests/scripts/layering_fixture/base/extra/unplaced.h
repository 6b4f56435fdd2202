#pragma once

#include "base/strings/text.h"
