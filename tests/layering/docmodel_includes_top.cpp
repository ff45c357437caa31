// Must not compile: the document model sits below the program's top.
#include "docmodel/framework/newdeutil.h"
#include "app/main/registration.h"
