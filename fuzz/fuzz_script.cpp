// Drawing scripts from outside text: parsed, and run unless they hold a loop (an endless loop
// is not bounded).
#include <QString>

#include "fuzzinput.h"

#include "lang/parser/funclang.h"
#include "lang/parser/rulelang.h"

using namespace com::vorlen::lang::parser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One interpreter for every run: each parse replaces the tree, each run its cells.
    static RuleLang *compiler = new RuleLang();
    static FuncLang *f = compiler->createFuncLang(myLangGrammar());
    const QString text = fuzzinput::text(data, size);
    f->parse(QString(), text);
    if (!text.contains(QLatin1String("while"), Qt::CaseInsensitive))
        f->loadProgram();
    return 0;
}
