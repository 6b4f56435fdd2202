#include "win32/io.h"

#include "win32/handle.h"
