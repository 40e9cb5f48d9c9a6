// The batch building lives in session/; the editing dialogs' tests still include it by this name.
#pragma once

#include "session/FileBatch.h"
