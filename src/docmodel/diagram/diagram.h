// Every element class of the diagram model.
#pragma once

#include "docmodel/diagram/contents.h"
#include "docmodel/diagram/docstyle.h"
#include "docmodel/diagram/groups.h"
#include "docmodel/diagram/linkrefs.h"
#include "docmodel/diagram/placements.h"
#include "docmodel/diagram/singledoc.h"
#include "docmodel/diagram/singledocelement.h"
#include "docmodel/diagram/topics.h"
