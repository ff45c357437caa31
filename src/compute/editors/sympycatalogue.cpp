/*
 * Feeds fixed pairs of caption and text, the Greek names and three converters to callbacks that
 * build menus. An insert entry comes with a producer that makes its text on demand, a converter
 * entry with a function from notation to output text. The callbacks see the entries in table
 * order.
 */
#include "compute/editors/sympycatalogue.h"

#include "compute/python/formulasvg.h"
#include "lang/formula/greeknames.h"
#include "lang/formula/oxsympyml.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using ::com::vorlen::lang::parser::OxSymPyML;

namespace {

// Both strings are UTF-8 literals that last for the whole run, so the pointers can be kept freely.
struct Entry {
    const char *caption;
    const char *text;
};

const Entry functionSamples[] = {
    {"加减乘除", "a+b-c*(d/e)"},
    {"指数", "a**b"},
    {"极限", "limit(x**(-2), x, 100, '+') + limit(x**(-2), x, 100)"},
    {"积分", "integrate(x**a, x) + integrate(x**2, (x, 1, 2))"},
    {"开方", "sqrt(y+1)*pow(y*x, 1/(n))"},
    {"导数", "diff(x**2*y, x, 2)+diff(x**2*y, x, 1)"},
    // the "+" before each order makes the derivative partial
    {"偏导数", "diff(x**2*y, x, +2)+diff(x**2*y, x, +1)"},
    {"变化量", "Delta(t)"},
    {"自然对数", "ln(x+y**29)"},
    {"常用对数", "log(a*x, 10)"},
    {"对数", "log(x, m)"},
    {"下标(n)", "xn"},
    {"梯度", "gradient(f(x,y))==diff(f(x,y),x,+1)*i+diff(f(x,y),y,+1)*j"},
    {"小o大O", "o(x)+O(x**2)"},
    {"绝对值", "abs(a-b)"},
    {"范数", "(a+b).norm()"},
    {"实部/虚部", "Re(a)+Im(b)"},
    {"单位向量ij", "a*i+b*j"},
    {"累加", "Sum(x**n, (n, 1, K)).doit()"},
    {"序列乘积", "Product(x/n, (n, 1, P)).doit()"},
    {"矩阵(sympy)", "Matrix([[1, 2], [2, 1]])"},
    {"矩阵(Matlab写法)", "[1, 2; 2, 1]"},
    {"转置矩阵", "Matrix([[1, 2], [2, 1]]).T*[1,2].T"},
    {"逆矩阵", "Matrix([[1, 2], [2, 1]]).inv()"},
    {"行列式", "Matrix([[1, 2], [2, 1]]).det()"},
    {"三角函数/反三角函数", "sin(x)*cos(y)*tan(a)*cot(b)+asin(c)+acos(d)+atan(f)+acot(g)"},
};

const Entry statementTemplates[] = {
    {"模型", "@model"},
    {"组态计算", "@compute"},
    {"求形式解", "@solve{x y}"},
    {"求数值解", "@nsolve{x y}[1 0.01, -2 0.01];"},
    {"代入替换", "@replace { x+y:t }"},
    {"输入列表", "@input {t}"},
    {"文件输入", "@from-file"},
    {"输出列表", "@output {t x y}"},
    {"文件输出", "@to-file"},
    {"文件", "@file \"a.csv\""},
    {"数据块", "@data(10: 5, 5) {}"},
    {"等分序列", "@linspace [0, 10000, 6.28]"},
    {"图形输出", "@to-shape {line: x y}"},
    {"初值", "@init { t==0; x==0 }"},
    {"自变量", "@var {theta}"},
    {"函数(因变量)", "@fun {x, y, R}"},
    {"参数", "@param {a, c}"},
};

// N is deduced from the array, so a row added to a table reaches the menu with no count to update.
template <size_t N>
void addFixed(const InsertAdder &add, const Entry (&entries)[N])
{
    for (const Entry &e : entries) {
        // Copying the bare pointer is enough: it leads to a literal, so the producer works long
        // after this loop has ended.
        const char *text = e.text;
        add(QString::fromUtf8(e.caption), [text] { return QString::fromUtf8(text); });
    }
}

} // namespace

void fillFunctionSamples(InsertAdder add) { addFixed(add, functionSamples); }

void fillGreekLetters(InsertAdder add)
{
    using namespace ::com::vorlen::lang::parser;
    // The lower-case names come first. The producer copies its name, because the joined list is a
    // temporary that is gone after the loop.
    for (const QString &name : lowerGreekNames() + upperGreekNames())
        add(name, [name] { return name; });
}

void fillStatementTemplates(InsertAdder add) { addFixed(add, statementTemplates); }

// The parser is fetched inside the converters, so filling the menu does not yet ask for it. Each
// converter gets its text as an argument and knows nothing of the window it came from.
void fillOutputFormats(ConvertAdder add)
{
    add(QStringLiteral("Numpy"), [](const QString &t) { return OxSymPyML::instance()->numPyText(t, false); });
    add(QStringLiteral("LaTeX"), [](const QString &t) { return OxSymPyML::instance()->latexText(t); });
    add(QStringLiteral("SVG"), [](const QString &t) { return formula::notationSvg(t); });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
