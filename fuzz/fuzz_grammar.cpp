// Grammars compiled from outside text, then a short script parsed with each.
#include <QString>

#include "fuzzinput.h"

#include "lang/parser/funclang.h"
#include "lang/parser/rulelang.h"

#include <memory>

using namespace com::vorlen::lang::parser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzinput::text(data, size);
    RuleLang lang;
    std::unique_ptr<FuncLang> f(lang.createFuncLang(text));
    f->parse(QString(), QStringLiteral("fun main() { x(1, \"a\") }"));
    return 0;
}
