#pragma once

#include <fcntl.h>

#include "base/strings/text.h"
