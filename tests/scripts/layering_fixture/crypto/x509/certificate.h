#pragma once

#include "crypto/masthead/masthead.h"
