#pragma once

#include "win32/io.h"
