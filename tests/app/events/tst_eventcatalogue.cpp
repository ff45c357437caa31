// Walks the whole hook catalogue from one table: every hook has exactly its
// namespace, name and handler signature and exactly its operations, and the
// hooks with a class deliver their arguments unchanged, permanent handlers
// before units.
#include "app/events/events.h"
#include "app/flow/flow.h"

#include <QtTest>
#include <memory>
#include <tuple>
#include <type_traits>

using namespace com::vorlen::utils;
namespace pw = com::vorlen::pinwell;

namespace {

// Which static operations a hook class must offer. The value picks the check that row() builds,
// sets what checkClass expects of the traits and of the handlers' log, and is tallied in counts().
enum Kind {
    Full,          // create, add, unregister, fire
    NoAdd,         // create, unregister, fire
    SubscribeOnly, // create, unregister
    FireOnly,      // fire, and nothing can listen
};

// True when E::add accepts an E::Handler. The call is only examined, never run: if it is
// ill-formed, the specialisation drops out and the false default remains. That lets a missing
// operation be tested as a value instead of breaking the build.
template <typename E, typename = void> struct HasAdd : std::false_type {};
template <typename E>
struct HasAdd<E, std::void_t<decltype(E::add(std::declval<typename E::Handler>()))>> : std::true_type {};

// The same detection for E::create, which makes a listening unit.
template <typename E, typename = void> struct HasCreate : std::false_type {};
template <typename E>
struct HasCreate<E, std::void_t<decltype(E::create(std::declval<typename E::Handler>()))>> : std::true_type {};

// The argument types come packed in a tuple because the defaulted last parameter could not follow
// a bare pack. This only proves that fire can be called with these types, conversions included;
// the exact types are pinned by the static_assert in row().
template <typename E, typename Args, typename = void> struct HasFire : std::false_type {};
template <typename E, typename... A>
struct HasFire<E, std::tuple<A...>, std::void_t<decltype(E::fire(std::declval<A>()...))>> : std::true_type {};

// A distinct value per argument position, so swapped or dropped arguments show.
template <typename T> T sample(int i)
{
    // The general template serves pointers alone. A hook with a new value type, say a QPoint,
    // stops the build here until a specialisation is written for it.
    static_assert(std::is_pointer<T>::value, "add a sample for this argument type");
    // Position 1 gives 0x10040 and position 2 gives 0x10080, so two pointers of the same type in
    // one signature differ. Handlers may copy and compare these addresses but must not follow
    // them.
    return reinterpret_cast<T>(quintptr(0x10000 + 0x40 * i)); // never dereferenced
}
// Positions 1, 2 and 3 give 93, 193 and 293.
template <> int sample<int>(int i) { return -7 + 100 * i; }
// Position 2 gives 2.375. The fraction is exact in binary, so the later comparison with == needs
// no tolerance.
template <> double sample<double>(int i) { return i + 0.375; }
// Odd positions are true and even ones false, so neighbouring flags differ: the three flags of
// OnEndLinkDrop, at positions 2 to 4, are false, true, false.
template <> bool sample<bool>(int i) { return i % 2 == 1; }
template <> QString sample<QString>(int i) { return QStringLiteral("参数 %1").arg(i); }

// The index pack counts from 0 while sample() counts positions from 1, hence the + 1. For <MW *,
// int> the tuple is (0x10040, 193).
template <typename... A, std::size_t... I> std::tuple<A...> samplesOf(std::index_sequence<I...>)
{
    return std::tuple<A...>(sample<A>(int(I) + 1)...);
}
// Builds the index pack that samplesOf needs to number the types. With no types the result is an
// empty tuple, which is what a hook without arguments is fired with.
template <typename... A> std::tuple<A...> samples()
{
    return samplesOf<A...>(std::index_sequence_for<A...>());
}


// What the two handlers of one checkClass run received: the order of the calls in log, and the
// arguments of the latest call for each handler. Both lambdas share ownership of it through a
// shared_ptr.
template <typename... A> struct Heard {
    QStringList log;
    std::tuple<A...> permanent;
    std::tuple<A...> unit;
};

// One catalogue line with its types erased: check holds a call already bound to the hook class and
// its argument types, so hooks with different signatures fit in one vector. The kind is kept
// beside it for counts() to tally.
struct Row {
    QString part;
    Kind kind;
    QString name;
    std::function<void()> check;
};

// Checks a hook that has create: first which operations exist, then one firing with a permanent
// handler (for Full) and a unit, then another firing after the unit is gone. The lists must start
// empty and the permanent handler stays registered, so a Full hook can pass only once per process.
template <typename E, typename... A> void checkClass(Kind kind)
{
    using Args = std::tuple<A...>;
    // The traits are compared at run time, so a hook with a missing or surplus operation fails its
    // own row and the other rows still run.
    QCOMPARE(HasCreate<E>::value, true);
    QCOMPARE(HasAdd<E>::value, kind == Full);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    QCOMPARE((HasFire<E, Args>::value), kind != SubscribeOnly);
    // Both lists belong to the hook class and last as long as the process. A handler left over
    // from elsewhere would add its own calls, so the check insists on a clean start.
    QCOMPARE(E::units().size(), 0);
    QCOMPARE(E::handlers().size(), 0);

    // Kept for the whole check: it is what gets fired and also what the handlers' copies are
    // compared with.
    const Args expected = samples<A...>();
    // Permanent handlers are never removed, so this one keeps its state alive itself.
    auto heard = std::make_shared<Heard<A...>>();
    // Decided by the trait, not by kind: kind is a run-time value here, and the call to E::add has
    // to vanish at compile time for classes that lack it.
    if constexpr (HasAdd<E>::value) {
        E::add([heard](A... a) {
            heard->log << "permanent";
            heard->permanent = Args(a...);
        });
    }
    // The unit's handler writes to the same log as the permanent one, which is what makes their
    // order visible.
    E *unit = E::create([heard](A... a) {
        heard->log << "unit";
        heard->unit = Args(a...);
    });
    QCOMPARE(unit->kind(), 10);
    // create() already puts the unit in the class's list, before a flow holds it or is started.
    QCOMPARE(E::units().size(), 1);
    GU *flow = makeSequence({unit});
    flow->start();

    // The dispatch itself, also for the hooks whose class offers no fire.
    std::apply([](const A &...a) { Event<E, A...>::fire(a...); }, expected);

    // The list comparison fixes the order as well as the number of calls: a unit served before the
    // permanent handler gives {"unit", "permanent"} and fails.
    if (kind == Full) {
        QCOMPARE(heard->log, QStringList({"permanent", "unit"}));
        QVERIFY(heard->permanent == expected);
    } else {
        QCOMPARE(heard->log, QStringList({"unit"}));
    }
    // Compares every argument by position; pointers are compared as addresses, so the made-up ones
    // are enough.
    QVERIFY(heard->unit == expected);

    // A finished flow leaves the list; a further firing reaches only the permanent handler.
    flow->detachAll();
    // Deleting the flow must also take its unit out of the class's list, which the next line
    // checks. Without that, the firing below would reach the unit's handler again.
    deleteFlow(flow);
    QCOMPARE(E::units().size(), 0);
    // SubscribeOnly classes have no fire, so this call must not be compiled for them; their log
    // simply stays at one entry.
    if constexpr (HasFire<E, Args>::value)
        std::apply([](const A &...a) { E::fire(a...); }, expected);
    // For Full the log grows from 2 to 3 entries, the third from the permanent handler. For the
    // others it stays at the single entry of the first firing.
    QCOMPARE(heard->log.size(), kind == Full ? 3 : 1);
}

// Checks a hook nothing can listen to: neither create nor add may exist, and fire must accept the
// sample arguments and return with an empty handler list.
template <typename E, typename... A> void checkFireOnly()
{
    using Args = std::tuple<A...>;
    QCOMPARE(HasCreate<E>::value, false);
    QCOMPARE(HasAdd<E>::value, false);
    QCOMPARE((HasFire<E, Args>::value), true);
    std::apply([](const A &...a) { E::fire(a...); }, samples<A...>());
    QCOMPARE(E::handlers().size(), 0);
}

// Binds a hook's types and kind into a Row. Because kind is a template parameter, the lambdas
// capture nothing and the unused branch is never instantiated; checkClass would not compile for a
// FireOnly hook, as it calls E::create.
template <Kind kind, typename E, typename... A> Row row(const char *part, const char *name)
{
    // The exact handler signature, checked where the row is written.
    static_assert(std::is_same<typename E::Handler, std::function<void(A...)>>::value,
                  "handler signature differs from the catalogue");
    std::function<void()> check;
    if constexpr (kind == FireOnly)
        check = [] { checkFireOnly<E, A...>(); };
    else
        check = [] { checkClass<E, A...>(kind); };
    return Row{QString::fromLatin1(part), kind, QString::fromLatin1(name), check};
}

// #Name stores the class as it is spelled in the table, alias included, such as "b::OnFindNext".
// The ## before __VA_ARGS__ removes the comma when no argument types follow, as with pw::AppStart.
#define HOOK(part, kind, Name, ...) row<kind, Name, ##__VA_ARGS__>(part, #Name)

// The table behind both everyHook and counts(), built on the first call and then shared. The
// aliases are local to this function, which keeps the rows short and their stored names too.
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

    // A new hook needs a row with its exact handler types, in order, or the build stops in row();
    // a wrong kind shows up when the row's check runs. The totals and the group sizes in counts()
    // must be raised with it.
    static const QVector<Row> rows = {
        HOOK("1.110", Full, pw::AppStart),
        HOOK("1.110", FireOnly, pw::OnVersionError, QString),
        HOOK("1.110", Full, pw::doc::OnFunctionStart, MW *, QString),
        HOOK("1.110", NoAdd, pw::doc::OnSingleDocChanged, SingleDocDocumentElement *),
        HOOK("1.110", FireOnly, b::OnBeforeDrawAllNote, MW *, QPainter *),
        HOOK("1.110", FireOnly, b::OnBeforeDrawOneShape, MW *, QPainter *, ShapeRef *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneShape, MW *, QPainter *, ShapeRef *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneGeNode, MW *, QPainter *, GeNode *),
        HOOK("1.110", FireOnly, b::OnBeforeDrawOneNoteBackground, MW *, QPainter *, NoteRef *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneNoteBackground, MW *, QPainter *, NoteRef *),
        HOOK("1.110", FireOnly, b::OnBeforeDrawOneNoteLine, MW *, QPainter *, NoteRef *, PaintLineSelectedInfo *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneNoteLine, MW *, QPainter *, NoteRef *, PaintLineSelectedInfo *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneNote, MW *, QPainter *, NoteRef *),
        HOOK("1.110", FireOnly, b::OnAfterDrawNoteEllipse, NoteRef *, QString, int, int, int, int, QColor *),
        HOOK("1.110", FireOnly, b::OnAfterDrawOneCurveLink, NoteRef *, LinkRef *, LinkRef *, double, double,
             double, double, double, double, QColor *, int, bool),
        HOOK("1.110", FireOnly, b::OnAfterDrawNoteBorderLine, GeNode *, QString, int, int, int, int, QColor *),
        HOOK("1.110", FireOnly, b::OnAfterDrawRectOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("1.110", FireOnly, b::OnAfterDrawRoundRectOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("1.110", FireOnly, b::OnAfterDrawEllipseOutline, GeNode *, int, int, int, int, QColor *, int),
        HOOK("1.110", FireOnly, b::OnAfterDrawHexagonOutline, GeNode *, QPolygonF *, QColor *, int),
        HOOK("1.110", FireOnly, b::OnAfterDrawDiamondOutline, GeNode *, QPolygonF *, QColor *, int),
        HOOK("1.110", FireOnly, b::OnAfterDrawOneLinkLine, MW *, QPainter *, LinkRef *, QPolygonF *, QColor *),
        HOOK("1.110", FireOnly, b::OnAfterDrawOneLinkArrow, MW *, QPainter *, LinkRef *, QPolygonF *, QColor *),
        HOOK("1.110", NoAdd, b::OnAfterDrawOneLink, MW *, QPainter *, LinkRef *, int, int, int, int),
        HOOK("1.110", NoAdd, b::OnAfterDrawAllNote, MW *, QPainter *),
        HOOK("1.110", FireOnly, b::OnAfterDrawGroupBorder, Group *, QPolygonF *, QColor *, int),
        HOOK("1.110", NoAdd, b::OnAfterDrawAll, MW *, QPainter *),

        HOOK("1.111", Full, pw::ui::OnMainWinCreate, MW *),
        HOOK("1.111", Full, pw::ui::OnMainWinInitComplete, MW *),
        HOOK("1.111", NoAdd, pw::ui::OnUpdateCurrentDocument, MW *, bool),
        HOOK("1.111", NoAdd, pw::ui::OnMainWinDoubleClick, MW *, QMouseEvent *),
        HOOK("1.111", Full, pw::ui::OnMainWinMouseDown, MW *, QMouseEvent *),
        HOOK("1.111", Full, pw::ui::OnMainWinMouseMove, MW *, QMouseEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainWinMouseUp, MW *, QMouseEvent *),
        HOOK("1.111", Full, pw::ui::OnMainWinWheelEvent, MW *, QWheelEvent *),
        HOOK("1.111", Full, pw::ui::OnMainWinKeyPress, MW *, QKeyEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainWinKeyRelease, MW *, QKeyEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainInputMethod, MW *, QInputMethodEvent *),
        HOOK("1.111", FireOnly, pw::ui::OnMainFocusOutEvent, MW *, QFocusEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainEnterEvent, MW *, QEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainLeaveEvent, MW *, QEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainDragMoveEvent, MW *, QDragMoveEvent *),
        HOOK("1.111", FireOnly, pw::ui::OnMainDragLeaveEvent, MW *, QDragLeaveEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainDropEvent, MW *, QDropEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainWinPaint, MW *, QPaintEvent *),
        HOOK("1.111", SubscribeOnly, pw::ui::OnMainWinClose, MW *, QCloseEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnMainWinResizeEvent, MW *, QResizeEvent *),
        HOOK("1.111", NoAdd, pw::ui::OnNewDoc),
        HOOK("1.111", Full, pw::ui::OnDocInit, MW *),
        HOOK("1.111", FireOnly, b::OnBeforeDrawToolPaint, MW *, QPaintEvent *),
        HOOK("1.111", NoAdd, b::OnDrawToolPaint, MW *, QPaintEvent *, QPixmap *),

        HOOK("1.112", NoAdd, b::OnLastClickedAction, MW *),
        HOOK("1.112", NoAdd, b::OnFindNext, MW *),
        HOOK("1.112", NoAdd, b::OnFindPrev, MW *),
        HOOK("1.112", NoAdd, b::OnReplace, MW *),
        HOOK("1.112", NoAdd, b::OnFindAndReplace, MW *),
        HOOK("1.112", NoAdd, b::OnReplaceAll, MW *),
        HOOK("1.112", NoAdd, b::OnSelectFoundAll, MW *),
        HOOK("1.112", NoAdd, b::OnFinishSearch, MW *),
        HOOK("1.112", NoAdd, b::OnSelectedNoteRef, MW *),
        HOOK("1.112", NoAdd, b::OnSelectedShapeRef, MW *),
        HOOK("1.112", NoAdd, b::OnSelectedDocument, MW *),
        HOOK("1.112", NoAdd, b::OnSelectedDocumentElement, MW *),
        HOOK("1.112", NoAdd, b::OnSelectGroup, MW *),
        HOOK("1.112", NoAdd, b::OnDragNoteEdgeWidthChanged, MW *, NoteRef *),
        HOOK("1.112", NoAdd, b::OnStartMoveNotes, MW *, int, int),
        HOOK("1.112", NoAdd, b::OnEndMoveDrop, MW *, QDropEvent *),
        HOOK("1.112", NoAdd, b::OnEndMouseMoveDrop, MW *, QMouseEvent *),
        HOOK("1.112", NoAdd, b::OnEndLinkDrop, MW *, bool, bool, bool),

        HOOK("1.113", NoAdd, b::OnStackLeftAction, MW *),
        HOOK("1.113", NoAdd, b::OnStackCenterAction, MW *),
        HOOK("1.113", NoAdd, b::OnStackRightAction, MW *),
        HOOK("1.113", NoAdd, b::OnFitToMinWidthAction, MW *),
        HOOK("1.113", NoAdd, b::OnHorzDistArrangeAction, MW *),
        HOOK("1.113", NoAdd, b::OnVertDistArrangeAction, MW *),
        HOOK("1.113", NoAdd, b::OnHorzCenterArrangeAction, MW *),
        HOOK("1.113", NoAdd, b::OnVertCenterArrangeAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignTopAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignVertCenterAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignBottomAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignLeftAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignHorzCenterAction, MW *),
        HOOK("1.113", NoAdd, b::OnAlignRightAction, MW *),
        HOOK("1.113", NoAdd, b::OnMakeSameWidthAction, MW *),
        HOOK("1.113", NoAdd, b::OnMakeSameHeightAction, MW *),
        HOOK("1.113", NoAdd, b::OnSplitAction, MW *),
        HOOK("1.113", NoAdd, b::OnMergeAction, MW *),
        HOOK("1.113", FireOnly, b::OnDrawToolToggled),
        HOOK("1.113", NoAdd, b::OnScreenShotAction, MW *),
        HOOK("1.113", NoAdd, b::OnScreenShotSelect, ScreenShotWin *, bool),
        HOOK("1.113", NoAdd, b::OnScreenShotWinMouseDown, ScreenShotWin *, QMouseEvent *),
        HOOK("1.113", NoAdd, b::OnScreenShotWinMouseMove, ScreenShotWin *, QMouseEvent *),
        HOOK("1.113", NoAdd, b::OnOcrExtractionAction, MW *),
        HOOK("1.113", NoAdd, b::OnOcrExtractionSelect, OcrExtractionWin *, bool),

        HOOK("1.114", NoAdd, c::OnOpenShapeEditor, MW *),
        HOOK("1.114", SubscribeOnly, c::OnShapeEditorSvgUpdate, QString),
        HOOK("1.114", NoAdd, c::OnShapeEditorDropEvent, MW *, QDropEvent *),
        HOOK("1.114", NoAdd, c::OnShapeEditorDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("1.114", Full, c::OnNewNote, MW *, double, double, bool, QString, bool),
        HOOK("1.114", Full, c::OnNewNoteOnly, MW *, double, double, bool, QString, bool),
        HOOK("1.114", Full, c::OnSplitLink, MW *, double, double, LinkRef *),
        HOOK("1.114", NoAdd, c::OnNewShape, MW *, int, int),
        HOOK("1.114", NoAdd, c::OnNewSvgShape, MW *, int, int, QString),
        HOOK("1.114", Full, c::OnStartEditNote, MW *, NoteRef *, bool),
        HOOK("1.114", Full, c::OnStartEditOxTextNote, MW *, NoteRef *, bool),
        HOOK("1.114", NoAdd, c::OnLocateEditNote, MW *, NoteRef *, int, int, int),
        HOOK("1.114", NoAdd, c::OnFinishEditNote, MW *),
        HOOK("1.114", NoAdd, c::OnEditNoteEditTimer, QTimer *),
        HOOK("1.114", NoAdd, c::OnPasteImageToShape, MW *),
        HOOK("1.114", NoAdd, c::OnNewGroup, MW *),
        HOOK("1.114", NoAdd, c::OnRemoveGroup, MW *),
        HOOK("1.114", NoAdd, c::OnDetachFromGroup, MW *),
        HOOK("1.114", NoAdd, c::OnAttachToGroup, MW *),
        HOOK("1.114", NoAdd, c::OnCreateBackgroundAction, MW *),
        HOOK("1.114", SubscribeOnly, c::OnOpenSympyEditor, MW *),
        HOOK("1.114", NoAdd, c::OnSympyEditorDropEvent, MW *, QDropEvent *),
        HOOK("1.114", NoAdd, c::OnSympyEditorDragEnterEvent, MW *, QDragEnterEvent *),
        HOOK("1.114", NoAdd, pw::ui::run::script::OnRunScript, MW *),
        HOOK("1.114", NoAdd, pw::ui::formula::OnSympyExec, QString),

        HOOK("1.115", Full, f::OnBuildMainMenu, MW *),
        HOOK("1.115", Full, f::OnFileMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnEditMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnViewMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnNoteMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnShapeMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnRunMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnFormatMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", Full, f::OnHelpMenuCreated, MW *, QString, QMenu *),
        HOOK("1.115", NoAdd, f::OnStartAction, QString),
        HOOK("1.115", Full, f::OnNewDocAction, MW *),
        HOOK("1.115", Full, f::OnOpenDocAction, MW *, QString),
        HOOK("1.115", Full, f::OnSaveDocAction, MW *),
        HOOK("1.115", Full, f::OnSaveAsDocAction, MW *),
        HOOK("1.115", NoAdd, f::OnBuildTemplateFileList, MW *, QMenu *),
        HOOK("1.115", NoAdd, f::OnBuildRecentFileList, MW *, QMenu *),
        HOOK("1.115", NoAdd, f::OnExportPngAction, MW *),
        HOOK("1.115", NoAdd, f::OnExportJpgAction, MW *),
        HOOK("1.115", NoAdd, f::OnExportBmpAction, MW *),

        HOOK("1.116", Full, f::OnRedoAction, MW *),
        HOOK("1.116", Full, f::OnUndoAction, MW *),
        HOOK("1.116", Full, f::OnSearchAction, MW *),
        HOOK("1.116", NoAdd, f::OnSelectAllAction, MW *),
        HOOK("1.116", NoAdd, f::OnSelectLinkedAllAction, MW *),
        HOOK("1.116", NoAdd, f::OnSelectLinkedDirectionAllAction, MW *),
        HOOK("1.116", NoAdd, f::OnDeselectAllAction, MW *),
        HOOK("1.116", NoAdd, f::OnDeleteAction, MW *),
        HOOK("1.116", NoAdd, f::OnCopyAction, MW *),
        HOOK("1.116", NoAdd, f::OnCutAction, MW *),
        HOOK("1.116", NoAdd, f::OnPasteAction, MW *),
        HOOK("1.116", Full, f::OnBringToFrontAction, MW *),
        HOOK("1.116", Full, f::OnBringToBackAction, MW *),
        HOOK("1.116", Full, f::OnBringToFrontOneUnitAction, MW *),
        HOOK("1.116", Full, f::OnBringToBackOneUnitAction, MW *),
        HOOK("1.116", NoAdd, f::OnSplitNoteAction, MW *),
        HOOK("1.116", NoAdd, f::OnBisectionNoteAction, MW *),
        HOOK("1.116", NoAdd, f::OnSaveSchema, MW *),
        HOOK("1.116", NoAdd, f::OnSaveAsSchema, MW *),
        HOOK("1.116", NoAdd, f::OnDeleteSchema, MW *),
        HOOK("1.116", NoAdd, f::OnSelectSchema, MW *),
        HOOK("1.116", NoAdd, f::OnUseSchema, MW *),
    };
    return rows;
}

} // namespace

// The order of the slots matters, since Qt Test runs them as declared. The last test leaves a
// permanent handler on OnSaveAsDocAction, and everyHook needs that hook's handler list to be
// empty, so everyHook has to come first.
class TestEventCatalogue : public QObject {
    Q_OBJECT
private slots:
    void everyHook_data()
    {
        // The column carries an index because a test column needs a type known to Qt's meta-type
        // system, which int is and Row is not.
        QTest::addColumn<int>("index");
        const QVector<Row> &rows = catalogue();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].name)) << i;
    }

    void everyHook()
    {
        QFETCH(int, index);
        // A comparison that fails inside the check marks this row as failed and leaves the check
        // early; the remaining rows still run.
        catalogue()[index].check();
    }

    // The catalogue is complete: AppStart and 140 On classes, and twenty
    // hooks without class, spread over the groups as listed.
    void counts()
    {
        QMap<QString, int> perGroup;
        // Keyed by the Kind value as an int. A kind or group not seen before starts at 0 when
        // operator[] first touches it.
        QMap<int, int> perKind;
        QSet<QString> names;
        for (const Row &r : catalogue()) {
            ++perGroup[r.part];
            ++perKind[r.kind];
            // Keeps what follows the last "::", so "pw::ui::run::script::OnRunScript" counts as
            // "OnRunScript". Two classes of the same name in different namespaces would merge in
            // the set and make it smaller than the table.
            names.insert(r.name.section("::", -1));
        }
        QCOMPARE(catalogue().size(), 161);
        QCOMPARE(names.size(), 161); // no two hooks share a name, whatever their namespace
        QCOMPARE(perKind[FireOnly], 20);
        // Together with the 20 FireOnly rows this makes up the 161. NoAdd has no line of its own:
        // 141 - 34 - 3 leaves 104.
        QCOMPARE(perKind[Full] + perKind[NoAdd] + perKind[SubscribeOnly], 141);
        QCOMPARE(perKind[SubscribeOnly], 3);
        QCOMPARE(perKind[Full], 34);
        // The seven sizes add up to 161 as well. Comparing whole maps also catches a row filed
        // under the wrong or an unknown group, which the totals above would not notice.
        const QMap<QString, int> expected{{"1.110", 27}, {"1.111", 25}, {"1.112", 18}, {"1.113", 25},
                                          {"1.114", 25}, {"1.115", 19}, {"1.116", 22}};
        QCOMPARE(perGroup, expected);
    }

    // A module built by its trigger's permanent handler hears that very firing.
    void permanentHandlerBuildsAListenerThatHearsTheSameFiring()
    {
        namespace f = pw::ui::framework;
        // Both objects are shared with the handler because it stays registered after this function
        // returns, when plain locals would be gone.
        auto log = std::make_shared<QStringList>();
        auto flow = std::make_shared<GU *>(nullptr);
        // Registered while everyHook's own permanent handler may still be on this hook; that one
        // writes to its own record, so it does not disturb this log.
        f::OnSaveAsDocAction::add([log, flow](MainWindow *) {
            if (*flow)
                return;
            // The unit is created and its flow started while the firing is still under way. To be
            // heard, the dispatch must look at the units after the permanent handlers have run,
            // not from a list taken beforehand.
            auto *wait = f::OnSaveAsDocAction::create([log](MainWindow *w) { *log << QString::number(quintptr(w)); });
            *flow = makeSequence({wait});
            (*flow)->start();
        });
        // The address is a mere marker: the handler prints it as a number and does not follow it.
        f::OnSaveAsDocAction::fire(reinterpret_cast<MainWindow *>(quintptr(0x400)));
        // Exactly one entry, "1024" for 0x400: the new unit heard the firing that built it, and
        // heard it once.
        QCOMPARE(*log, QStringList({QString::number(0x400)}));
        (*flow)->detachAll();
        // Takes the unit off the hook again; the permanent handler stays, but its test of *flow
        // keeps it from building a second flow.
        deleteFlow(*flow);
    }
};

// Runs with a QCoreApplication and needs no display, which suffices because no widget is created:
// the window and event pointers are made-up addresses.
QTEST_GUILESS_MAIN(TestEventCatalogue)
#include "tst_eventcatalogue.moc"
