// Start-up gives the markup editor the canvas's note measure: a write-back fits the note as the
// canvas measures it.
#include "app/main/registration.h"
#include "shell/ui/rect.h"
#include "canvas/paint/notepainter.h"
#include "docmodel/config/configtestutil.h"
#include "docmodel/diagram/diagramtest.h"
#include "lang/text/oxtexteditor.h"
#include "lang/text/oxplaintextedit.h"

#include <QtTest>

using namespace diagramtest;
using com::vorlen::graphic::Rect;

// Places two notes at the same spot and size, fits one by calling the canvas measure directly and
// the other through Ctrl+S in the editor, then expects equal bounds.
class TestEditorWiring : public QObject {
    Q_OBJECT
private slots:
    void writeBackFitsTheNoteWithTheCanvasMeasure()
    {
        com::vorlen::pinwell::registerModules();
        configtest::freshConfig();
        Doc doc;
        const QString source = "\\<.size:30>Hello\n{\\<.bold:true>world}";
        NoteRef *edited = doc.noteRef(doc.note("old"));
        NoteRef *twin = doc.noteRef(doc.note(source));
        for (NoteRef *r : {edited, twin}) {
            r->setTextMode(1);
            r->setBound(new Rect(40, 50, 1, 1));
        }
        // The editor below is given no note, so this reference is what ties its write-back to the
        // placement under test.
        doc.root->setEditingNoteRef(edited);
        com::vorlen::pinwell::ui::basic::measureNoteText(twin);
        // Both bounds start at 1 by 1, so a measure that did nothing would leave them equal and
        // let the last check pass.
        QVERIFY(twin->bound()->width > 1);

        OxTextEditor editor;
        editor.setSourceText(source);
        QTest::keyClick(editor.ui->plainTextEdit, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(edited->note()->text(), source);
        QVERIFY(edited->bound()->equals(twin->bound()));
    }
};

QTEST_MAIN(TestEditorWiring)
#include "tst_editorwiring.moc"
