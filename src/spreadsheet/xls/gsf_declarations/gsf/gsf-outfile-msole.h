#pragma once
// See gsf-declarations.h.
#include "gsf-declarations.h"
