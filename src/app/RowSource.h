// The row sources moved to session/; the player hosts still include them from here.
#pragma once

#include "session/RowSource.h"
