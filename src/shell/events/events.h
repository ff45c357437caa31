// The whole hook catalogue, for the few places that want all of it.
#pragma once

#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
