#include "tools/script/runscript.h"

#include "canvas/geometry/elementgeometry.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "tools/script/scriptruntime.h"

#include <QFont>
#include <QFontMetrics>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::crud::OnFinishEditNote;
using ::com::vorlen::pinwell::ui::crud::OnNewNote;

RunScript *runScriptModule = nullptr;

namespace {

// The new note's point: this far below the script note, in document units.
constexpr double gapBelow = 28.0;

ScriptRunner &runnerOverride()
{
    static ScriptRunner runner;
    return runner;
}

QString runScriptText(const QString &text)
{
    return runnerOverride() ? runnerOverride()(text) : evaluateScript(text);
}

// Whether the placement is still one of the current document's notes.
bool placed(NoteRef *noteRef)
{
    return SingleDocUtil::currentDocument()->noteRefList()->list().contains(noteRef) && noteRef->note();
}

} // namespace

void setScriptRunner(ScriptRunner runner) { runnerOverride() = std::move(runner); }

void runSelectedScript(MainWindow *window)
{
    SingleDoc *document = SingleDocUtil::currentDocument();
    const QVector<GraphicElement *> selected = document->selectedRefList()->list();
    if (selected.isEmpty() || !selected.first() || selected.first()->typeCode() != TypeNoteRef)
        return;
    auto *noteRef = static_cast<NoteRef *>(selected.first());
    // An edit in place is committed first, so that the edited text is what runs.
    if (document->editingNoteRef())
        OnFinishEditNote::fire(window);
    // The edit's end may have taken the note away (an emptied note goes).
    if (!placed(noteRef))
        return;
    const QString result = runScriptText(noteRef->note()->text());
    if (result.isEmpty())
        return;
    // The run handles events while it waits: the note may be gone by now.
    if (!placed(noteRef) || !noteRef->bound())
        return;
    document = SingleDocUtil::currentDocument();
    const SingleDocProps *props = document->props();
    QFont font(props->fontName());
    if (props->fontSize() > 0)
        font.setPixelSize(props->fontSize());
    const QFontMetrics metrics(font);
    const int width = textWidth(&metrics, QStringLiteral("新记录"));
    const Rect *bound = noteRef->bound();
    const double x = bound->left + 0.5 * width + props->edgeWidth();
    const double y = bound->top + gapBelow + bound->height;
    postToMainWindow([window, x, y, result] {
        OnFinishEditNote::fire(window);
        OnNewNote::fire(window, documentToScreenX(x), documentToScreenY(y), false, result, false);
    });
}

void registerRunScript()
{
    registerModule<AppStart, RunScript>(runScriptModule, [](RunScript *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeWhileSequence(always, {OnRunScript::create(&runSelectedScript)})});
    });
}

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
