// Walks the whole hook catalogue from one table: every hook has exactly its
// namespace, name and handler signature and exactly its operations, and the
// hooks with a class deliver their arguments unchanged, permanent handlers
// before units.
#include "shell/events/events.h"
#include "shell/flow/flow.h"

#include <QtTest>
#include <memory>
#include <tuple>
#include <type_traits>

using namespace com::vorlen::utils;
namespace pw = com::vorlen::pinwell;

namespace {

// Names which operations a hook's class must offer, and checkClass tests both what is there and
// what has to be absent. The enum is unscoped so that a value works as a template argument and
// also converts to the int key used when counting.
enum Kind {
    Full,          // create, add, unregister, fire
    NoAdd,         // create, unregister, fire
    SubscribeOnly, // create, unregister
    FireOnly,      // fire, and nothing can listen
};

// The primary template answers false. The specialisation below is chosen only if the call to
// E::add with the hook's own handler type compiles, so a class without add gives false instead of
// a build error.
template <typename E, typename = void> struct HasAdd : std::false_type {};
template <typename E>
struct HasAdd<E, std::void_t<decltype(E::add(std::declval<typename E::Handler>()))>> : std::true_type {};

// Works like the probe for add. No handler is built and nothing gets registered, because the call
// stands inside decltype and is never run.
template <typename E, typename = void> struct HasCreate : std::false_type {};
template <typename E>
struct HasCreate<E, std::void_t<decltype(E::create(std::declval<typename E::Handler>()))>> : std::true_type {};

// The argument types are packed into a tuple so that the trailing void parameter can follow them.
// The probe accepts any fire that can be called with these types, conversions included; the exact
// signature is checked separately where a row is made.
template <typename E, typename Args, typename = void> struct HasFire : std::false_type {};
template <typename E, typename... A>
struct HasFire<E, std::tuple<A...>, std::void_t<decltype(E::fire(std::declval<A>()...))>> : std::true_type {};

// A distinct value per argument position, so swapped or dropped arguments show.
template <typename T> T sample(int i)
{
    // The general version handles pointers, whatever they point to. A hook with a new value type
    // stops the build here until a specialisation is added for that type.
    static_assert(std::is_pointer<T>::value, "add a sample for this argument type");
    return reinterpret_cast<T>(quintptr(0x10000 + 0x40 * i)); // never dereferenced
}
// Position 1 gives 93, position 2 gives 193. None of the values is 0, so an argument that was
// never delivered differs from the zero a fresh tuple holds.
template <> int sample<int>(int i) { return -7 + 100 * i; }
// The fraction 0.375 is exact in binary, so the later comparison with == needs no tolerance. It
// also shows if the value went through an int on the way: 2.375 would come back as 2.
template <> double sample<double>(int i) { return i + 0.375; }
// Odd positions give true and even ones false, so two flags standing next to each other differ.
template <> bool sample<bool>(int i) { return i % 2 == 1; }
// The text goes beyond Latin-1, so a conversion to a narrower encoding on the way would change it.
template <> QString sample<QString>(int i) { return QStringLiteral("参数 %1").arg(i); }

// The argument types are given explicitly and the indexes are deduced from the sequence, which
// lets both packs expand side by side.
template <typename... A, std::size_t... I> std::tuple<A...> samplesOf(std::index_sequence<I...>)
{
    // Indexes start at 0 but positions at 1, so for a hook taking a window and two ints the values
    // are the pointer 0x10080 - 0x40 = 0x10040, then 193 and 293.
    return std::tuple<A...>(sample<A>(int(I) + 1)...);
}
template <typename... A> std::tuple<A...> samples()
{
    return samplesOf<A...>(std::index_sequence_for<A...>());
}


// What one run of checkClass received. The log keeps the order of the calls, and the two tuples
// keep the arguments apart by receiver, so a wrong value can be traced to the permanent handler or
// to the unit.
template <typename... A> struct Heard {
    QStringList log;
    std::tuple<A...> permanent;
    std::tuple<A...> unit;
};

// One catalogue entry with its types erased: the hook's class and argument types live on only
// inside check, which lets hooks of any signature share one vector.
struct Row {
    QString part;
    Kind kind;
    QString name;
    std::function<void()> check;
};

// Runs one hook through its whole life: probe its operations, register, fire, take the flow down,
// fire again. The log sizes at the end depend on this order. A failing QCOMPARE returns from this
// function and marks the data row as failed.
template <typename E, typename... A> void checkClass(Kind kind)
{
    using Args = std::tuple<A...>;
    QCOMPARE(HasCreate<E>::value, true);
    // Compares with the kind in both directions, so an operation that a class offers beyond its
    // kind fails just as a missing one does. It also ties the compile-time branches on HasAdd
    // below to the run-time tests on kind.
    QCOMPARE(HasAdd<E>::value, kind == Full);
    QCOMPARE((HasFire<E, Args>::value), kind != SubscribeOnly);
    // The lists belong to the hook's class and outlive a test, so both must be empty on entry.
    // This makes the check a one-time run per hook and process: a second run of a Full hook would
    // find the handler added by the first.
    QCOMPARE(E::units().size(), 0);
    QCOMPARE(E::handlers().size(), 0);

    const Args expected = samples<A...>();
    // Permanent handlers are never removed, so this one keeps its state alive itself.
    auto heard = std::make_shared<Heard<A...>>();
    // A plain if would not do, because the call to E::add has to compile even in a branch that is
    // never taken, and hooks of the other kinds have no add.
    if constexpr (HasAdd<E>::value) {
        E::add([heard](A... a) {
            heard->log << "permanent";
            heard->permanent = Args(a...);
        });
    }
    // Creating the unit already puts it in the hook's list, before any flow is started, as the
    // size check below expects. What remains is to start it, so that it is waiting when the hook
    // fires.
    E *unit = E::create([heard](A... a) {
        heard->log << "unit";
        heard->unit = Args(a...);
    });
    QCOMPARE(unit->kind(), int(GuKind::Wait));
    QCOMPARE(E::units().size(), 1);
    // The unit is wrapped in a sequence of one, and from then on it is started, detached and
    // deleted through the flow rather than by itself.
    GU *flow = makeSequence({unit});
    flow->start();

    // The dispatch itself, also for the hooks whose class offers no fire.
    std::apply([](const A &...a) { Event<E, A...>::fire(a...); }, expected);

    // The list compares order as well as content, so for a Full hook the permanent handler must
    // have run first, and each of the two exactly once.
    if (kind == Full) {
        QCOMPARE(heard->log, QStringList({"permanent", "unit"}));
        QVERIFY(heard->permanent == expected);
    } else {
        // Without add there is no permanent handler, so one entry from the unit is the whole log,
        // and the permanent tuple is never filled.
        QCOMPARE(heard->log, QStringList({"unit"}));
    }
    QVERIFY(heard->unit == expected);

    // A finished flow leaves the list; a further firing reaches only the permanent handler.
    flow->detachAll();
    // Detaching comes before deleting, and the empty list afterwards shows that the hook keeps no
    // pointer to the deleted unit which the next firing would reach.
    deleteFlow(flow);
    QCOMPARE(E::units().size(), 0);
    // SubscribeOnly hooks have no fire of their own, so this second firing is skipped for them and
    // their log stays at the one entry it already has.
    if constexpr (HasFire<E, Args>::value)
        std::apply([](const A &...a) { E::fire(a...); }, expected);
    // A Full hook ends with three entries: permanent and unit from the first firing, permanent
    // from the second. The other kinds stay at one, since their only listener is gone.
    QCOMPARE(heard->log.size(), kind == Full ? 3 : 1);
}

// The counterpart for hooks that nothing can listen to. There is no receiver to compare values
// with, so it checks that create and add are absent and that firing with sample arguments gets
// through.
template <typename E, typename... A> void checkFireOnly()
{
    using Args = std::tuple<A...>;
    QCOMPARE(HasCreate<E>::value, false);
    QCOMPARE(HasAdd<E>::value, false);
    QCOMPARE((HasFire<E, Args>::value), true);
    std::apply([](const A &...a) { E::fire(a...); }, samples<A...>());
    // Read after the firing, so it also shows that fire itself doesn't register a handler.
    QCOMPARE(E::handlers().size(), 0);
}

// Binds the types of a hook to a plain Row. The signature is compared with is_same and not by
// convertibility, so a bool where the catalogue says int already fails to compile.
template <Kind kind, typename E, typename... A> Row row(const char *part, const char *name)
{
    // The exact handler signature, checked where the row is written.
    static_assert(std::is_same<typename E::Handler, std::function<void(A...)>>::value,
                  "handler signature differs from the catalogue");
    std::function<void()> check;
    // The branch has to be chosen at compile time, because checkClass calls E::create, which a
    // FireOnly hook doesn't have. kind is a template parameter, so the lambdas can use it without
    // capturing it.
    if constexpr (kind == FireOnly)
        check = [] { checkFireOnly<E, A...>(); };
    else
        check = [] { checkClass<E, A...>(kind); };
    return Row{QString::fromLatin1(part), kind, QString::fromLatin1(name), check};
}

// The ## before __VA_ARGS__ removes the comma when a hook has no arguments: OnNewDoc becomes
// row<NoAdd, pw::ui::OnNewDoc>. #Name keeps the spelling used in the table, short namespace alias
// included, and that text becomes the name of the data row.
#define HOOK(part, kind, Name, ...) row<kind, Name, ##__VA_ARGS__>(part, #Name)

// The aliases are local to keep the table short. They end up in the row names, so a hook from the
// basic namespace is listed as b::OnFindNext.
const QVector<Row> &catalogue()
{
    using pw::doc::GeNode;
    using pw::doc::Group;
    using pw::doc::LinkRef;
    using pw::doc::NoteRef;
    using pw::doc::ShapeRef;
    using pw::doc::SingleDocDocumentElement;
    using pw::ui::basic::PaintLineSelectedInfo;
    using pw::ui::basic::ScreenShotWin;
    using MW = MainWindow;
    namespace b = pw::ui::basic;
    namespace c = pw::ui::crud;
    namespace f = pw::ui::framework;

    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid and an index means the same row in every test. A new hook goes here with its group,
    // kind and argument types, and the totals in counts() change with it.
    static const QVector<Row> rows = {
        HOOK("docdraw", Full, pw::AppStart),
        HOOK("docdraw", FireOnly, pw::OnVersionError, QString),
        HOOK("docdraw", Full, pw::doc::OnFunctionStart, MW *, QString),
        HOOK("docdraw", NoAdd, pw::doc::OnSingleDocChanged, SingleDocDocumentElement *),
        HOOK("docdraw", FireOnly, b::OnBeforeDrawAllNote, MW *, QPainter *),
        HOOK("docdraw", FireOnly, b::OnBeforeDrawOneShape, MW *, QPainter *, ShapeRef *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneShape, MW *, QPainter *, ShapeRef *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneGeNode, MW *, QPainter *, GeNode *),
        HOOK("docdraw", FireOnly, b::OnBeforeDrawOneNoteBackground, MW *, QPainter *, NoteRef *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneNoteBackground, MW *, QPainter *, NoteRef *),
        HOOK("docdraw", FireOnly, b::OnBeforeDrawOneNoteLine, MW *, QPainter *, NoteRef *, PaintLineSelectedInfo *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneNoteLine, MW *, QPainter *, NoteRef *, PaintLineSelectedInfo *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneNote, MW *, QPainter *, NoteRef *),
        HOOK("docdraw", FireOnly, b::OnAfterDrawNoteEllipse, NoteRef *, QString, int, int, int, int, QColor *),
        HOOK("docdraw", FireOnly, b::OnAfterDrawOneCurveLink, NoteRef *, LinkRef *, LinkRef *, double, double,
             double, double, double, double, QColor *, int, bool),
        HOOK("docdraw", FireOnly, b::OnAfterDrawNoteBorderLine, GeNode *, QString, int, int, int, int, QColor *),
        HOOK("docdraw", FireOnly, b::OnAfterDrawRectOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("docdraw", FireOnly, b::OnAfterDrawRoundRectOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("docdraw", FireOnly, b::OnAfterDrawEllipseOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("docdraw", FireOnly, b::OnAfterDrawHexagonOutline, GeNode *, QPolygonF *, QColor *, int),
        HOOK("docdraw", FireOnly, b::OnAfterDrawDiamondOutline, GeNode *, QPolygonF *, QColor *, int),
        HOOK("docdraw", FireOnly, b::OnAfterDrawOneLinkLine, MW *, QPainter *, LinkRef *, QPolygonF *, QColor *),
        HOOK("docdraw", FireOnly, b::OnAfterDrawOneLinkArrow, MW *, QPainter *, LinkRef *, QPolygonF *, QColor *),
        HOOK("docdraw", NoAdd, b::OnAfterDrawOneLink, MW *, QPainter *, LinkRef *, int, int, int, int),
        HOOK("docdraw", NoAdd, b::OnAfterDrawAllNote, MW *, QPainter *),
        HOOK("docdraw", FireOnly, b::OnAfterDrawGroupBorder, Group *, QPolygonF *, QColor *, int),
        HOOK("docdraw", NoAdd, b::OnAfterDrawAll, MW *, QPainter *),

        HOOK("mainwin", Full, pw::ui::OnMainWinCreate, MW *),
        HOOK("mainwin", Full, pw::ui::OnMainWinInitComplete, MW *),
        HOOK("mainwin", NoAdd, pw::ui::OnUpdateCurrentDocument, MW *, bool),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinDoubleClick, MW *, QMouseEvent *),
        HOOK("mainwin", Full, pw::ui::OnMainWinMouseDown, MW *, QMouseEvent *),
        HOOK("mainwin", Full, pw::ui::OnMainWinMouseMove, MW *, QMouseEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinMouseUp, MW *, QMouseEvent *),
        HOOK("mainwin", Full, pw::ui::OnMainWinWheelEvent, MW *, QWheelEvent *),
        HOOK("mainwin", Full, pw::ui::OnMainWinKeyPress, MW *, QKeyEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinKeyRelease, MW *, QKeyEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainInputMethod, MW *, QInputMethodEvent *),
        HOOK("mainwin", FireOnly, pw::ui::OnMainFocusOutEvent, MW *, QFocusEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainEnterEvent, MW *, QEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainLeaveEvent, MW *, QEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnCanvasLeave, MW *, QEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainDragMoveEvent, MW *, QDragMoveEvent *),
        HOOK("mainwin", FireOnly, pw::ui::OnMainDragLeaveEvent, MW *, QDragLeaveEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainDropEvent, MW *, QDropEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinDragEnd, MW *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinPaint, MW *, QPaintEvent *),
        HOOK("mainwin", SubscribeOnly, pw::ui::OnMainWinClose, MW *, QCloseEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnMainWinResizeEvent, MW *, QResizeEvent *),
        HOOK("mainwin", NoAdd, pw::ui::OnNewDoc),
        HOOK("mainwin", Full, pw::ui::OnDocInit, MW *),
        HOOK("mainwin", NoAdd, b::OnBeforeDrawToolPaint, MW *, QPaintEvent *),
        HOOK("mainwin", NoAdd, b::OnDrawToolPaint, MW *, QPaintEvent *, QPixmap *),

        HOOK("interaction", NoAdd, b::OnLastClickedAction, MW *),
        HOOK("interaction", NoAdd, b::OnFindNext, MW *),
        HOOK("interaction", NoAdd, b::OnFindPrev, MW *),
        HOOK("interaction", NoAdd, b::OnReplace, MW *),
        HOOK("interaction", NoAdd, b::OnFindAndReplace, MW *),
        HOOK("interaction", NoAdd, b::OnReplaceAll, MW *),
        HOOK("interaction", NoAdd, b::OnSelectFoundAll, MW *),
        HOOK("interaction", NoAdd, b::OnFinishSearch, MW *),
        HOOK("interaction", NoAdd, b::OnSelectedNoteRef, MW *),
        HOOK("interaction", NoAdd, b::OnSelectedShapeRef, MW *),
        HOOK("interaction", NoAdd, b::OnSelectedDocument, MW *),
        HOOK("interaction", NoAdd, b::OnSelectedDocumentElement, MW *),
        HOOK("interaction", NoAdd, b::OnSelectGroup, MW *),
        HOOK("interaction", NoAdd, b::OnDragNoteEdgeWidthChanged, MW *, NoteRef *),
        HOOK("interaction", NoAdd, b::OnStartMoveNotes, MW *, int, int),
        HOOK("interaction", NoAdd, b::OnEndMoveDrop, MW *, QDropEvent *),
        HOOK("interaction", NoAdd, b::OnEndMouseMoveDrop, MW *, QMouseEvent *),
        HOOK("interaction", NoAdd, b::OnEndLinkDrop, MW *, bool, bool, bool),

        HOOK("arrange", NoAdd, b::OnStackLeftAction, MW *),
        HOOK("arrange", NoAdd, b::OnStackCenterAction, MW *),
        HOOK("arrange", NoAdd, b::OnStackRightAction, MW *),
        HOOK("arrange", NoAdd, b::OnFitToMinWidthAction, MW *),
        HOOK("arrange", NoAdd, b::OnHorzDistArrangeAction, MW *),
        HOOK("arrange", NoAdd, b::OnVertDistArrangeAction, MW *),
        HOOK("arrange", NoAdd, b::OnHorzCenterArrangeAction, MW *),
        HOOK("arrange", NoAdd, b::OnVertCenterArrangeAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignTopAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignVertCenterAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignBottomAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignLeftAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignHorzCenterAction, MW *),
        HOOK("arrange", NoAdd, b::OnAlignRightAction, MW *),
        HOOK("arrange", NoAdd, b::OnMakeSameWidthAction, MW *),
        HOOK("arrange", NoAdd, b::OnMakeSameHeightAction, MW *),
        HOOK("arrange", NoAdd, b::OnSplitAction, MW *),
        HOOK("arrange", NoAdd, b::OnMergeAction, MW *),
        HOOK("arrange", FireOnly, b::OnDrawToolToggled),
        HOOK("arrange", NoAdd, b::OnScreenShotAction, MW *),
        HOOK("arrange", NoAdd, b::OnScreenShotSelect, ScreenShotWin *, bool),
        HOOK("arrange", NoAdd, b::OnScreenShotWinMouseDown, ScreenShotWin *, QMouseEvent *),
        HOOK("arrange", NoAdd, b::OnScreenShotWinMouseMove, ScreenShotWin *, QMouseEvent *),
        HOOK("arrange", NoAdd, b::OnOcrExtractionAction, MW *),
        HOOK("arrange", NoAdd, b::OnOcrExtractionSelect, OcrExtractionWin *, bool),

        HOOK("crud", NoAdd, c::OnOpenShapeEditor, MW *),
        HOOK("crud", SubscribeOnly, c::OnShapeEditorSvgUpdate, QString),
        HOOK("crud", NoAdd, c::OnShapeEditorDropEvent, MW *, QDropEvent *),
        HOOK("crud", NoAdd, c::OnShapeEditorDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("crud", Full, c::OnNewNote, MW *, double, double, bool, QString, bool),
        HOOK("crud", Full, c::OnNewNoteOnly, MW *, double, double, bool, QString, bool),
        HOOK("crud", Full, c::OnSplitLink, MW *, double, double, LinkRef *),
        HOOK("crud", NoAdd, c::OnNewShape, MW *, int, int),
        HOOK("crud", NoAdd, c::OnNewSvgShape, MW *, int, int, QString),
        HOOK("crud", Full, c::OnStartEditNote, MW *, NoteRef *, bool),
        HOOK("crud", Full, c::OnStartEditOxTextNote, MW *, NoteRef *, bool),
        HOOK("crud", NoAdd, c::OnLocateEditNote, MW *, NoteRef *, int, int, int),
        HOOK("crud", NoAdd, c::OnFinishEditNote, MW *),
        HOOK("crud", NoAdd, c::OnEditNoteEditTimer, QTimer *),
        HOOK("crud", NoAdd, c::OnPasteImageToShape, MW *),
        HOOK("crud", NoAdd, c::OnNewGroup, MW *),
        HOOK("crud", NoAdd, c::OnRemoveGroup, MW *),
        HOOK("crud", NoAdd, c::OnDetachFromGroup, MW *),
        HOOK("crud", NoAdd, c::OnAttachToGroup, MW *),
        HOOK("crud", NoAdd, c::OnCreateBackgroundAction, MW *),
        HOOK("crud", SubscribeOnly, c::OnOpenSympyEditor, MW *),
        HOOK("crud", NoAdd, c::OnSympyEditorDropEvent, MW *, QDropEvent *),
        HOOK("crud", NoAdd, c::OnSympyEditorDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("crud", NoAdd, pw::ui::run::script::OnRunScript, MW *),
        HOOK("crud", NoAdd, pw::ui::formula::OnSympyExec, QString),

        HOOK("menu", Full, f::OnBuildMainMenu, MW *),
        HOOK("menu", Full, f::OnFileMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnEditMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnViewMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnNoteMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnShapeMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnRunMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnFormatMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", Full, f::OnHelpMenuCreated, MW *, QString, QMenu *),
        HOOK("menu", NoAdd, f::OnStartAction, QString),
        HOOK("menu", Full, f::OnNewDocAction, MW *),
        HOOK("menu", Full, f::OnOpenDocAction, MW *, QString),
        HOOK("menu", Full, f::OnSaveDocAction, MW *),
        HOOK("menu", Full, f::OnSaveAsDocAction, MW *),
        HOOK("menu", NoAdd, f::OnBuildTemplateFileList, MW *, QMenu *),
        HOOK("menu", NoAdd, f::OnBuildRecentFileList, MW *, QMenu *),
        HOOK("menu", NoAdd, f::OnExportPngAction, MW *),
        HOOK("menu", NoAdd, f::OnExportJpgAction, MW *),
        HOOK("menu", NoAdd, f::OnExportBmpAction, MW *),

        HOOK("action", Full, f::OnRedoAction, MW *),
        HOOK("action", Full, f::OnUndoAction, MW *),
        HOOK("action", Full, f::OnSearchAction, MW *),
        HOOK("action", NoAdd, f::OnSelectAllAction, MW *),
        HOOK("action", NoAdd, f::OnSelectLinkedAllAction, MW *),
        HOOK("action", NoAdd, f::OnSelectLinkedDirectionAllAction, MW *),
        HOOK("action", NoAdd, f::OnDeselectAllAction, MW *),
        HOOK("action", NoAdd, f::OnDeleteAction, MW *),
        HOOK("action", NoAdd, f::OnCopyAction, MW *),
        HOOK("action", NoAdd, f::OnCutAction, MW *),
        HOOK("action", NoAdd, f::OnPasteAction, MW *),
        HOOK("action", Full, f::OnBringToFrontAction, MW *),
        HOOK("action", Full, f::OnBringToBackAction, MW *),
        HOOK("action", Full, f::OnBringToFrontOneUnitAction, MW *),
        HOOK("action", Full, f::OnBringToBackOneUnitAction, MW *),
        HOOK("action", NoAdd, f::OnSplitNoteAction, MW *),
        HOOK("action", NoAdd, f::OnBisectionNoteAction, MW *),
        HOOK("action", NoAdd, f::OnSaveSchema, MW *),
        HOOK("action", NoAdd, f::OnSaveAsSchema, MW *),
        HOOK("action", NoAdd, f::OnDeleteSchema, MW *),
        HOOK("action", NoAdd, f::OnSelectSchema, MW *),
        HOOK("action", NoAdd, f::OnUseSchema, MW *),
    };
    return rows;
}

} // namespace

// The order of the slots matters, because Qt Test runs them as declared and permanent handlers
// stay registered. everyHook needs empty handler lists, so the last test, which adds a handler to
// OnSaveAsDocAction, has to come after it.
class TestEventCatalogue : public QObject {
    Q_OBJECT
private slots:
    void everyHook_data()
    {
        // The column holds an index and not the Row, as an int needs no metatype declaration. Each
        // hook becomes a data row of its own, so a failure names the hook and the others still
        // run.
        QTest::addColumn<int>("index");
        const QVector<Row> &rows = catalogue();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].name)) << i;
    }

    void everyHook()
    {
        QFETCH(int, index);
        // The stored function is checkClass or checkFireOnly for this hook, and a failure inside
        // it counts against the current data row.
        catalogue()[index].check();
    }

    // The catalogue is complete: AppStart and 142 On classes, and twenty
    // hooks without class, spread over the groups as listed.
    void counts()
    {
        // QMap creates a missing entry as 0, so the increments need no set-up. A misspelt group
        // would turn up as an extra key and fail the comparison of the whole map.
        QMap<QString, int> perGroup;
        QMap<int, int> perKind;
        QSet<QString> names;
        for (const Row &r : catalogue()) {
            ++perGroup[r.part];
            ++perKind[r.kind];
            // Keeps the part after the last ::, so b::OnFindNext counts as OnFindNext. Without
            // this, equal names in two namespaces would pass as different.
            names.insert(r.name.section("::", -1));
        }
        QCOMPARE(catalogue().size(), 163);
        QCOMPARE(names.size(), 163); // no two hooks share a name, whatever their namespace
        QCOMPARE(perKind[FireOnly], 19);
        // Counts the hooks that have create, whatever else they offer. With the 19 FireOnly ones
        // they make up all 163, so a row that changes its kind shows up in one of these sums.
        QCOMPARE(perKind[Full] + perKind[NoAdd] + perKind[SubscribeOnly], 144);
        QCOMPARE(perKind[SubscribeOnly], 3);
        QCOMPARE(perKind[Full], 34);
        // The seven group sizes add up to 163 as well, so moving a hook from one group to another
        // is noticed even though the total stays the same.
        const QMap<QString, int> expected{{"docdraw", 27}, {"mainwin", 27}, {"interaction", 18}, {"arrange", 25},
                                          {"crud", 25}, {"menu", 19}, {"action", 22}};
        QCOMPARE(perGroup, expected);
    }

    // A module built by its trigger's permanent handler hears that very firing.
    void permanentHandlerBuildsAListenerThatHearsTheSameFiring()
    {
        namespace f = pw::ui::framework;
        // Both are shared pointers because the permanent handler is never removed: it outlives
        // this function and would otherwise refer to locals that are gone.
        auto log = std::make_shared<QStringList>();
        auto flow = std::make_shared<GU *>(nullptr);
        // The flow pointer doubles as a guard: while it is null the handler builds the listener,
        // and on a later firing it returns at once, so no second listener is added.
        f::OnSaveAsDocAction::add([log, flow](MainWindow *) {
            if (*flow)
                return;
            auto *wait = f::OnSaveAsDocAction::create([log](MainWindow *w) { *log << QString::number(quintptr(w)); });
            *flow = makeSequence({wait});
            (*flow)->start();
        });
        // One firing has to do both: run the permanent handler, which creates and starts the wait,
        // and then reach that new wait. This works only if the units are looked up after the
        // permanent handlers have run.
        f::OnSaveAsDocAction::fire(reinterpret_cast<MainWindow *>(quintptr(0x400)));
        // A single entry shows that the new unit heard the firing exactly once, with the pointer
        // unchanged. Both sides are written in decimal, so the text is 1024. The pointer is just
        // printed and never followed.
        QCOMPARE(*log, QStringList({QString::number(0x400)}));
        (*flow)->detachAll();
        deleteFlow(*flow);
    }
};

// The main without a GUI is enough, since windows, painters and events appear here only as made-up
// pointers and no widget is ever created.
QTEST_GUILESS_MAIN(TestEventCatalogue)
#include "tst_eventcatalogue.moc"
