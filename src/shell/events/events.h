// The whole hook catalogue, for the few places that want all of it.
#pragma once

#include "app/events/actionevents.h"
#include "app/events/arrangeevents.h"
#include "app/events/crudevents.h"
#include "app/events/docevents.h"
#include "app/events/drawevents.h"
#include "app/events/interactionevents.h"
#include "app/events/mainwinevents.h"
#include "app/events/menuevents.h"
