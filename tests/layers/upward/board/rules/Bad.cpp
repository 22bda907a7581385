// A rule that reaches up into the engine: the layer check refuses it.
#include "engine/core/Store.h"
