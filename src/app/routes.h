#pragma once

#include "app/router.h"

/// The route table of the app; the start location is "/".
QList<RouteDefinition> appRoutes();
