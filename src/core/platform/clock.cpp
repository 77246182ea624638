#include "core/platform/clock.h"

const Provider<Clock> clockProvider("clockProvider",
                                    [](ProviderContainer&) { return std::make_shared<SystemClock>(); });
