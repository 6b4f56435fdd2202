#pragma once

#include "crypto/mime/entity.h"
