// Must not compile: the parser framework does not depend on the document model.
#include "lang/parser/myparser.h"
#include "docmodel/framework/newdeutil.h"
