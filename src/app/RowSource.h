// The row sources live in session/; the player hosts still include them by this name.
#pragma once

#include "session/RowSource.h"
