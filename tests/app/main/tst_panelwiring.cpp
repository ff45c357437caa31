// The property windows as the program assembles and binds them, in one process: their sizes in
// their hosts, the layer chooser choosing the link layer, the advanced settings and the strips
// following each other, the viewer and the strip following the selection, Alt+Z and Escape,
// notes re-measured when their text style changes (and only then: a file's note sizes stay
// through other changes of the document's style), equal widths that hold for notes that fitted
// their text, and the style-scheme actions fired by their events.
#include "assembledwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "panels/modifyproperties.h"
#include "panels/paneltest.h"
#include "panels/schemamanage.h"
#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "shell/ui/rect.h"
#include "shell/events/arrangeevents.h"
#include "canvas/paint/notepainter.h"
#include "storedconfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::doc;
using namespace paneltest;
using com::vorlen::graphic::Rect;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::ui::basic::DataChangedCtx;
using com::vorlen::pinwell::ui::basic::dataChangedCtx;
using com::vorlen::pinwell::ui::basic::schemaManageCtx;
using com::vorlen::ui::NdeuiCheckBox;
using com::vorlen::ui::NdeuiColorPushButton;
using com::vorlen::ui::NdeuiLabel;
using com::vorlen::ui::NdeuiLineEdit;
using com::vorlen::ui::NdeuiPushButton;
using com::vorlen::ui::NdeuiSpinBox;

namespace {

SingleDoc *document() { return SingleDocUtil::currentDocument(); }
SingleDocUtil *util() { return SingleDocUtil::instance(); }

QString sizeOf(QWidget *w) { return QString("%1x%2").arg(w->width()).arg(w->height()); }

// Sets a colour plainly.
QColor *colour(int r, int g, int b) { return new QColor(r, g, b); }

} // namespace

class TestPanelWiring : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    QList<DialogRequest> asked;
    QVariant inputAnswer;

    NdeuiWindow *viewer() { return window->propertiesWindow()->ndeuiWindow(); }
    NdeuiWindow *strip() { return window->propertiesToolPanel()->ndeuiWindow(); }
    NdeuiWindow *settings() { return window->configWindow()->ndeuiWindow(); }
    NdeuiWindow *pen() { return window->configToolPanel()->ndeuiWindow(); }
    NdeuiWindow *layerChooser() { return window->layerSelectWindow()->ndeuiWindow(); }

    void answerDialogs()
    {
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            asked << r;
            if (r.kind == DialogRequest::Information)
                messages << r.text;
            if (r.kind == DialogRequest::SaveDiscardCancel)
                return 1; // discard
            if (r.kind == DialogRequest::InputText)
                return inputAnswer;
            return QVariant();
        });
    }

    // What the program does for "新建": a new document with its ten layers, initialised.
    void newDocument()
    {
        ui::framework::OnNewDocAction::fire(window.get());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(document()->layerList()->count(), 10);
        util()->clearHistory();
    }

    // A note placement built as the creation commands build it, its creation committed.
    NoteRef *addNote(const QString &text, const QRect &bound)
    {
        Note *note = util()->createNote();
        note->setText(text);
        NoteRef *placed = util()->createNoteRef(nullptr, note);
        note->appendToNoteRefList(placed);
        placed->setBound(new Rect(bound.x(), bound.y(), bound.width(), bound.height()));
        util()->createZOrderRef(nullptr, placed);
        util()->commit();
        return placed;
    }

    ShapeRef *addShape(const QRect &bound)
    {
        Shape *shape = util()->createShape();
        shape->setSvg("<svg width=\"10\" height=\"10\"/>");
        ShapeRef *placed = util()->createShapeRef(nullptr, shape);
        shape->appendToShapeRefList(placed);
        placed->setBound(new Rect(bound.x(), bound.y(), bound.width(), bound.height()));
        util()->createZOrderRef(nullptr, placed);
        util()->commit();
        return placed;
    }

    LinkRef *addLink(NoteRef *from, NoteRef *to)
    {
        Link *link = util()->createLink(nullptr, from->note(), to->note());
        LinkRef *placed = util()->createLinkRef(nullptr, link, from, to);
        link->appendToLinkRefList(placed);
        util()->createZOrderRef(nullptr, placed);
        util()->commit();
        return placed;
    }

    // Selected as click selection selects, then announced.
    void select(std::initializer_list<GraphicElement *> elements)
    {
        for (GraphicElement *e : elements) {
            document()->modifyAppendToSelectedRefList(e);
            e->modifySelected(true);
        }
        util()->commit();
        ui::basic::OnSelectedDocumentElement::fire(window.get());
        QCoreApplication::sendPostedEvents();
    }

    void deselectAll()
    {
        for (GraphicElement *e : document()->selectedRefList()->list())
            e->modifySelected(false);
        document()->modifyClearSelectedRefList();
        util()->commit();
    }

    void key(int k, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        ui::OnMainWinKeyPress::fire(window.get(), &press);
    }

    // A chooser closes one turn of the event loop after it is asked to.
    static bool closed(QWidget *w)
    {
        QCoreApplication::sendPostedEvents();
        return !w->isVisible();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        answerDialogs();
        window = startAssembledWindow(dir.filePath("config.json"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        stopAssembledWindow(window);
        setDialogAnswerHook(nullptr);
    }

    void init()
    {
        answerDialogs();
        dataChangedCtx()->mouseButtons = [] { return Qt::MouseButtons(); };
        dataChangedCtx()->measure = &ui::basic::measureNoteText;
        newDocument();
        messages.clear();
        asked.clear();
    }

    // Every tree at its size in its host, bound where the window binds it; the strips keep the
    // width of their first build; the chooser is centred; the scheme button names the scheme.
    void hostsAtStart()
    {
        QVERIFY(ui::basic::modifyPropertiesModule);
        QVERIFY(ui::basic::schemaManageModule);
        QCOMPARE(sizeText(settings()), QString("1224x71"));
        QCOMPARE(sizeOf(window->configWindow()), QString("1224x71"));
        QCOMPARE(sizeText(pen()), QString("289x34"));
        QCOMPARE(sizeOf(window->configToolPanel()), QString("289x30"));
        QCOMPARE(window->configToolPanel()->minimumWidth(), 289);
        QCOMPARE(window->configToolPanel()->maximumWidth(), 289);
        QCOMPARE(sizeText(window->configPropPanel()->ndeuiWindow()), QString("644x37"));
        QCOMPARE(window->configPropPanel()->maximumWidth(), 644);
        QCOMPARE(window->configPropPanel()->height(), 30);
        QCOMPARE(sizeText(strip()), QString("1314x34"));
        QCOMPARE(window->propertiesToolPanel()->maximumWidth(), 1314);
        QCOMPARE(sizeText(viewer()), QString("620x653"));
        QCOMPARE(sizeText(layerChooser()), QString("600x420"));
        LayerSelectWindow *layers = window->layerSelectWindow();
        const QRect desktop = QApplication::desktop()->geometry();
        QCOMPARE(layers->rememberedX, desktop.width() / 2 - 300);
        QCOMPARE(layers->rememberedY, desktop.height() / 2 - 210);
        QCOMPARE(window->schemaButton()->text(), QString::fromUtf8("样式方案1"));
        // Made by the first document's initialisation, closed by every one since.
        QVERIFY(schemaManageCtx()->schemaSelectWindow()->isHidden());
        // A change of the document's scheme name shows at once.
        document()->props()->modifySchemaName("plan");
        QCOMPARE(window->schemaButton()->text(), QString("plan"));
    }

    // The second layer's colour clicked: layer 1 chosen for the selected link and the content
    // of the selected note, one undo step, no colour dialog, the chooser closed.
    void layerChooserChoosesLinkLayer()
    {
        NoteRef *a = addNote("a", QRect(0, 0, 80, 40));
        NoteRef *b = addNote("b", QRect(200, 0, 80, 40));
        LinkRef *link = addLink(a, b);
        select({link, a});
        const int steps = util()->undoList.size();
        window->parts()->showLayerSelect(window.get());
        QVERIFY(window->layerSelectWindow()->isVisible());
        auto *second = qobject_cast<NdeuiColorPushButton *>(
            named(layerChooser(), "NdeuiLayerSelectWindow_LayerList_Layer_Color").value(1));
        QVERIFY(second);
        QTest::mouseClick(second->pushButton(), Qt::LeftButton);
        QCOMPARE(document()->props()->selectedLayer(), 1);
        QCOMPARE(link->link()->layer(), 1);
        QCOMPARE(a->note()->layer(), 1);
        QCOMPARE(b->note()->layer(), 0);
        QCOMPARE(util()->undoList.size(), steps + 1);
        for (const DialogRequest &r : asked)
            QVERIFY(r.kind != DialogRequest::Color);
        QVERIFY(closed(window->layerSelectWindow()));
        QCOMPARE(window->linkColorButtonColour(), *document()->layerList()->at(1)->color());
    }

    // The link-colour button and Alt+X show the layers of the document of the moment, also after
    // another document came.
    void layerChooserShowsTheCurrentDocument_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("link-colour button") << true;
        QTest::newRow("Alt+X") << false;
    }
    void layerChooserShowsTheCurrentDocument()
    {
        QFETCH(bool, button);
        auto open = [&] {
            if (button)
                QTest::mouseClick(window->linkColorButton(), Qt::LeftButton);
            else
                key(Qt::Key_X, Qt::AltModifier);
            QVERIFY(window->layerSelectWindow()->isVisible());
        };
        auto firstDescription = [&] {
            auto *first = qobject_cast<NdeuiLabel *>(
                named(layerChooser(), "NdeuiLayerSelectWindow_LayerList_Layer_Description").value(0));
            return first ? first->valueLabel()->text() : QString();
        };
        open();
        QCOMPARE(firstDescription(), QString::fromUtf8("层0"));
        window->parts()->closeLayerSelect(window.get());
        QVERIFY(closed(window->layerSelectWindow()));
        document()->layerList()->at(0)->modifyDescription(QString::fromUtf8("要点"));
        util()->commit();
        open();
        QCOMPARE(firstDescription(), QString::fromUtf8("要点"));
        key(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(closed(window->layerSelectWindow()));
        newDocument();
        open();
        QCOMPARE(firstDescription(), QString::fromUtf8("层0"));
        window->parts()->closeLayerSelect(window.get());
        QVERIFY(closed(window->layerSelectWindow()));
    }

    // "属性工具栏" off hides the second tool bar at once; on shows it.
    void propsToolBarFollowsTheSetting()
    {
        FakeClock clock;
        auto *box = row<NdeuiCheckBox>(settings(), "NdeuiConfigWindow_Props_ShowPropsToolBar");
        QVERIFY(box);
        QVERIFY(box->checkBox()->isChecked());
        QVERIFY(window->propsToolBar()->isVisible());
        box->checkBox()->setChecked(false);
        QVERIFY(!window->propsToolBar()->isVisible());
        QVERIFY(!ConfigUtil::currentConfig()->props()->showPropsToolBar());
        box->checkBox()->setChecked(true);
        QVERIFY(window->propsToolBar()->isVisible());
        clock.advance(3000);
    }

    // A pen width edited in the advanced settings shows in the pen strip once the posted save has
    // run; the settings tree itself is left alone for 2 seconds after the edit.
    void penWidthFromSettingsToStrip()
    {
        FakeClock clock;
        auto *width = row<NdeuiSpinBox>(settings(), "NdeuiConfigWindow_Props_PenWidth");
        auto *stripWidth = row<NdeuiSpinBox>(pen(), "NdeuiConfigToolPanel_Props_PenWidth");
        QVERIFY(width && stripWidth);
        const int next = width->spinBox()->value() + 5;
        QPointer<QSpinBox> editor = width->spinBox();
        editor->setValue(next);
        QCOMPARE(stripWidth->spinBox()->value(), next - 5);
        QCoreApplication::sendPostedEvents();
        stripWidth = row<NdeuiSpinBox>(pen(), "NdeuiConfigToolPanel_Props_PenWidth");
        QCOMPARE(stripWidth->spinBox()->value(), next);
        QCOMPARE(storedValue(ConfigUtil::filePath(), "props", "penWidth").toInt(), next);
        QVERIFY(editor);
        clock.advance(1500);
        ConfigUtil::currentConfig()->props()->modifyFill(!ConfigUtil::currentConfig()->props()->fill());
        QCoreApplication::sendPostedEvents();
        QVERIFY(editor);
        clock.advance(1500);
        // the request the throttle held is taken up when the quiet time is over
        QVERIFY(!editor);
        QCOMPARE(row<NdeuiSpinBox>(settings(), "NdeuiConfigWindow_Props_PenWidth")->spinBox()->value(), next);
    }

    // Three letters typed into a layer description are three undo steps.
    void threeLettersThreeSteps()
    {
        FakeClock clock;
        auto *description = qobject_cast<NdeuiLineEdit *>(
            named(viewer(), "NdeuiPropertiesWindow_LayerList_Layer_Description").value(2));
        QVERIFY(description);
        const int steps = util()->undoList.size();
        QTest::keyClicks(description->lineEdit(), "xyz");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(document()->layerList()->at(2)->description(), QString::fromUtf8("层2xyz"));
        QCOMPARE(util()->undoList.size(), steps + 3);
        clock.advance(3000);
    }

    // A press holds back the document refresh until the release; an element selection refreshes
    // at once, held button or not.
    void refreshWaitsForTheRelease()
    {
        NoteRef *note = addNote("n", QRect(0, 0, 80, 40));
        select({note});
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("useDefaultStyle"));
        dataChangedCtx()->mouseButtons = [] { return Qt::MouseButtons(Qt::LeftButton); };
        ui::basic::OnSelectedDocument::fire(window.get());
        QCOMPARE(dataChangedCtx()->pendingRefresh, int(DataChangedCtx::RefreshDocument));
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("useDefaultStyle"));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        dataChangedCtx()->mouseButtons = [] { return Qt::MouseButtons(); };
        ui::OnMainWinMouseUp::fire(window.get(), &release);
        QCOMPARE(dataChangedCtx()->pendingRefresh, int(DataChangedCtx::NoRefresh));
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("showGroupBorder"));
        QCOMPARE(sizeText(viewer()), QString("620x653"));

        dataChangedCtx()->mouseButtons = [] { return Qt::MouseButtons(Qt::LeftButton); };
        ui::basic::OnSelectedDocumentElement::fire(window.get());
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("useDefaultStyle"));
        QCOMPARE(sizeText(viewer()), QString("294x486"));
        // the strip takes the width of its new build
        QVERIFY(strip()->totalWidth != 1314);
        QCOMPARE(window->propertiesToolPanel()->maximumWidth(), strip()->totalWidth);
        QCOMPARE(window->propertiesToolPanel()->minimumWidth(), strip()->totalWidth);
        ui::OnMainWinMouseUp::fire(window.get(), &release);
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("useDefaultStyle"));
    }

    // With nothing selected the note in editing is what both panels edit; without it, the
    // document.
    void noteInEditingWithoutSelection()
    {
        NoteRef *note = addNote("n", QRect(0, 0, 80, 40));
        document()->setEditingNoteRef(note);
        ui::basic::OnSelectedDocumentElement::fire(window.get());
        const QStringList noteRows = {"useDefaultStyle",  "fontName",     "fontSize",      "textColor", "backgroundColor",
                                      "border",           "borderColor",  "alignment",     "outline",   "fixed",
                                      "lowerArrangement", "mindLinkMode", "cascadeOffset", "textMode"};
        QCOMPARE(shownRowKeys(viewer()), noteRows);
        QCOMPARE(shownRowKeys(strip()), noteRows);
        document()->setEditingNoteRef(nullptr);
        ui::basic::OnSelectedDocumentElement::fire(window.get());
        QCOMPARE(shownRowKeys(viewer()).value(0), QString("showGroupBorder"));
    }

    // Exactly Alt+Z shows the viewer; Escape closes it unless a note is being edited.
    void viewerKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Alt+Z") << int(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+Alt+Z") << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Shift+Alt+Z") << int(Qt::ShiftModifier | Qt::AltModifier) << false;
        QTest::newRow("Z") << int(Qt::NoModifier) << false;
    }
    void viewerKeys()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, shown);
        PropertiesWindow *w = window->propertiesWindow();
        w->close();
        QVERIFY(closed(w));
        key(Qt::Key_Z, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->isVisible(), shown);
        if (!shown)
            return;
        NoteRef *note = addNote("n", QRect(0, 0, 80, 40));
        document()->setEditingNoteRef(note);
        key(Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendPostedEvents();
        QVERIFY(w->isVisible());
        document()->setEditingNoteRef(nullptr);
        key(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(closed(w));
    }

    // A document font size edited in the viewer fits every note once; a note's own style edited,
    // that note once; an undo none.
    void notesRemeasured()
    {
        FakeClock clock;
        QList<NoteRef *> notes;
        for (int i = 0; i < 3; ++i)
            notes << addNote(QString("note %1 with some words").arg(i), QRect(i * 200, 0, 1, 1));
        QMap<NoteRef *, int> measured;
        dataChangedCtx()->measure = [&](NoteRef *n) {
            ++measured[n];
            ui::basic::measureNoteText(n);
        };
        auto *size = row<NdeuiSpinBox>(viewer(), "NdeuiPropertiesWindow_Props_FontSize");
        QVERIFY(size);
        size->spinBox()->setValue(size->spinBox()->value() + 4);
        for (NoteRef *n : notes) {
            QCOMPARE(measured.value(n), 1);
            QVERIFY(n->bound()->width > 1 && n->bound()->height > 1);
        }
        QCOMPARE(measured.size(), 3);

        measured.clear();
        util()->undo();
        QCOMPARE(measured.size(), 0);
        util()->redo();
        QCOMPARE(measured.size(), 0);
        clock.advance(3000);

        select({notes[1]});
        measured.clear();
        auto *own = row<NdeuiSpinBox>(viewer(), "NdeuiPropertiesWindow_Elements_FontSize");
        QVERIFY(own);
        own->spinBox()->setValue(own->spinBox()->value() + 10);
        QCOMPARE(measured.value(notes[1]), 1);
        QCOMPARE(measured.size(), 1);
        clock.advance(3000);
    }

    // A document whose notes are not at the size a fit would give them (a file from another
    // machine) is opened; a change of the document's style that bears on no note size leaves
    // every note as the file has it, also in the file saved after it; a font or margin change
    // fits them again.
    void styleChangesAndNoteSizes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refits");
        QTest::newRow("layer picked, nothing selected") << "layer" << false;
        QTest::newRow("view stored by a save") << "view" << false;
        QTest::newRow("scheme name") << "scheme" << false;
        QTest::newRow("font size") << "font size" << true;
        QTest::newRow("margin") << "margin" << true;
    }
    void styleChangesAndNoteSizes()
    {
        QFETCH(QString, change);
        QFETCH(bool, refits);
        // the document has a file now: its auto-saves are not waited for
        AutoSaveCtx *autoSave = autoSaveCtx();
        const auto postAutoSave = autoSave->postDelayed;
        autoSave->postDelayed = [](std::function<void()>, int) {};
        const QString path = dir.filePath("sizes.draft");
        addNote(QString::fromUtf8("一"), QRect(0, 0, 52, 37));
        addNote(QString::fromUtf8("二三四"), QRect(0, 100, 112, 66));
        QVERIFY(util()->save(path));
        ui::framework::OnOpenDocAction::fire(window.get(), path);
        QCoreApplication::sendPostedEvents();
        const auto sizes = [] {
            QStringList out;
            for (NoteRef *n : document()->noteRefList()->list())
                out << QString("%1x%2").arg(n->bound()->width).arg(n->bound()->height);
            return out.join(' ');
        };
        QCOMPARE(sizes(), QString("52x37 112x66"));

        SingleDocProps *props = document()->props();
        if (change == "layer") {
            window->parts()->showLayerSelect(window.get());
            auto *second = qobject_cast<NdeuiColorPushButton *>(
                named(layerChooser(), "NdeuiLayerSelectWindow_LayerList_Layer_Color").value(1));
            QVERIFY(second);
            QTest::mouseClick(second->pushButton(), Qt::LeftButton);
            QCOMPARE(props->selectedLayer(), 1);
            QVERIFY(closed(window->layerSelectWindow()));
        } else if (change == "view") {
            ConfigUtil::currentConfig()->props()->setCenterX(props->cX() + 40);
        } else if (change == "scheme") {
            props->modifySchemaName("plan");
        } else if (change == "font size") {
            props->modifyFontSize(props->fontSize() + 6);
        } else {
            props->modifyEdgeWidth(props->edgeWidth() + 6);
        }
        util()->commit();
        QCOMPARE(ConfigUtil::currentConfig()->props()->modified(), change != "view");
        ui::framework::OnSaveDocAction::fire(window.get());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(props->cX(), ConfigUtil::currentConfig()->props()->centerX());
        QCOMPARE(sizes() != "52x37 112x66", refits);
        QVERIFY(util()->load(path));
        QCOMPARE(sizes() != "52x37 112x66", refits);
        newDocument();
        autoSave->postDelayed = postAutoSave;
        autoSave->requestPosted = false;
    }

    // Two notes that fit their texts, the short one given the long one's width: it keeps the
    // width, no longer fits, and one undo step takes both back.
    void sameWidthOfFittedNotes()
    {
        NoteRef *narrow = addNote("ab", QRect(0, 0, 1, 1));
        NoteRef *wide = addNote("a much longer note text", QRect(0, 100, 1, 1));
        for (NoteRef *n : {narrow, wide}) {
            QVERIFY(n->autofit());
            ui::basic::measureNoteText(n);
        }
        util()->commit();
        const std::unique_ptr<Rect> before(narrow->bound()->clone());
        const int widest = wide->bound()->width;
        QVERIFY(before->width < widest);
        select({narrow, wide});
        const int steps = util()->undoList.size();
        ui::basic::OnMakeSameWidthAction::fire(window.get());
        QCOMPARE(narrow->bound()->width, widest);
        QCOMPARE(wide->bound()->width, widest);
        QCOMPARE(narrow->bound()->height, before->height);
        QVERIFY(!narrow->autofit());
        QVERIFY(wide->autofit());
        QCOMPARE(util()->undoList.size(), steps + 1);
        util()->undo();
        QVERIFY(narrow->bound()->equals(before.get()));
        QVERIFY(narrow->autofit());
        util()->redo();
        QCOMPARE(narrow->bound()->width, widest);
    }

    // Saving the scheme the document follows: made when missing, then stored again; a selected
    // note with a style of its own gives its font and colours, a shape its border.
    void saveSchema()
    {
        SingleDocProps *props = document()->props();
        props->modifyFontName("DocFont");
        props->modifyTextColor(colour(1, 1, 1));
        NoteRef *note = addNote("n", QRect(0, 0, 80, 40));
        ShapeRef *shape = addShape(QRect(200, 0, 40, 40));
        note->setUseDefaultStyle(false);
        note->setFontName("NoteFont");
        note->setFontSize(31);
        note->setTextColor(colour(10, 20, 30));
        note->setBackgroundColor(colour(40, 50, 60));
        shape->setUseDefaultStyle(false);
        shape->setBackgroundColor(colour(70, 80, 90));
        shape->setBorder(7);
        select({shape, note});
        QVERIFY(document()->schemaList()->list().isEmpty());

        ui::framework::OnSaveSchema::fire(window.get());
        QCOMPARE(messages, QStringList{QString::fromUtf8("新方案:样式方案1已保存")});
        QCOMPARE(document()->schemaList()->count(), 1);
        Schema *schema = document()->schemaList()->at(0);
        QCOMPARE(schema->schemaName(), QString::fromUtf8("样式方案1"));
        QCOMPARE(schema->fontName(), QString("NoteFont"));
        QCOMPARE(schema->fontSize(), 31);
        QCOMPARE(*schema->textColor(), QColor(10, 20, 30));
        // the note's colours win over the shape's
        QCOMPARE(*schema->backgroundColor(), QColor(40, 50, 60));
        QCOMPARE(schema->shapeBorder(), 7);
        QCOMPARE(schema->showGroupBorder(), props->showGroupBorder());
        QCOMPARE(util()->transaction ? util()->transaction->operationSet->operations.size() : 0, 0);

        deselectAll();
        messages.clear();
        ui::framework::OnSaveSchema::fire(window.get());
        QCOMPARE(messages, QStringList{QString::fromUtf8("方案:样式方案1已保存")});
        QCOMPARE(document()->schemaList()->count(), 1);
        QCOMPARE(schema->fontName(), QString("DocFont"));
        QCOMPARE(*schema->textColor(), QColor(1, 1, 1));

        // an empty name saves nothing
        props->modifySchemaName(QString());
        messages.clear();
        ui::framework::OnSaveSchema::fire(window.get());
        QCOMPARE(messages, QStringList());
        QCOMPARE(document()->schemaList()->count(), 1);
    }

    // "另存": a name asked for, a new scheme the document then follows; no name, nothing.
    void saveSchemaAs_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("schemes");
        QTest::newRow("named") << QVariant(QString::fromUtf8("简洁")) << 1;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("cancelled") << QVariant() << 0;
    }
    void saveSchemaAs()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, schemes);
        inputAnswer = answer;
        ui::framework::OnSaveAsSchema::fire(window.get());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QString::fromUtf8("输入方案名称"));
        QCOMPARE(asked[0].text, QString::fromUtf8("名称"));
        QCOMPARE(asked[0].value, QString());
        QCOMPARE(document()->schemaList()->count(), schemes);
        QCOMPARE(messages, QStringList());
        if (!schemes)
            return;
        QCOMPARE(document()->schemaList()->at(0)->schemaName(), answer.toString());
        QCOMPARE(document()->props()->schemaName(), answer.toString());
        QCOMPARE(window->schemaButton()->text(), answer.toString());
    }

    // The chooser actions: each opens the chooser with its title and does its work on the
    // clicked scheme, then the chooser closes.
    void chooserActions()
    {
        SingleDocProps *props = document()->props();
        auto addScheme = [&](const QString &name, int fontSize, int border, int shapeBorder) {
            Schema *s = util()->createSchema();
            s->setSchemaName(name);
            s->setFontSize(fontSize);
            s->setBorder(border);
            s->setShapeBorder(shapeBorder);
            s->setBackgroundColor(colour(fontSize, 0, 0));
            util()->commit();
            return s;
        };
        addScheme("first", 11, 1, 2);
        addScheme("second", 22, 3, 4);
        addScheme("third", 33, 5, 6);
        NoteRef *note = addNote("n", QRect(0, 0, 80, 40));
        ShapeRef *shape = addShape(QRect(200, 0, 40, 40));
        SchemaSelectWindow *chooser = schemaManageCtx()->schemaSelectWindow();
        auto click = [&](int index) {
            auto *button = qobject_cast<NdeuiPushButton *>(
                named(chooser->ndeuiWindow(), "NdeuiSchemaSelectWindow_SchemaList_Schema_SchemaName").value(index));
            QVERIFY(button);
            QTest::mouseClick(button->pushButton(), Qt::LeftButton);
        };

        // follow a scheme
        ui::framework::OnSelectSchema::fire(window.get());
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), QString::fromUtf8("选择方案"));
        QCOMPARE(chooser->parentWidget(), static_cast<QWidget *>(window.get()));
        QCOMPARE(sizeText(chooser->ndeuiWindow()), QString("460x104"));
        click(1);
        QCOMPARE(props->schemaName(), QString("second"));
        QCOMPARE(props->fontSize(), 22);
        QCOMPARE(props->shapeBorder(), 4);
        QCOMPARE(*props->backgroundColor(), QColor(22, 0, 0));
        QCOMPARE(window->schemaButton()->text(), QString("second"));
        QVERIFY(closed(chooser));

        // fill the selection: a shape's border comes from the shape border
        select({note, shape});
        ui::framework::OnUseSchema::fire(window.get());
        QCOMPARE(chooser->windowTitle(), QString::fromUtf8("填充样式"));
        click(2);
        QCOMPARE(note->fontSize(), 33);
        QCOMPARE(note->border(), 5);
        QCOMPARE(shape->border(), 6);
        QCOMPARE(*shape->backgroundColor(), QColor(33, 0, 0));
        QVERIFY(!note->useDefaultStyle());
        QVERIFY(!shape->useDefaultStyle());
        QVERIFY(closed(chooser));

        // delete another scheme: the document keeps following its own
        ui::framework::OnDeleteSchema::fire(window.get());
        QCOMPARE(chooser->windowTitle(), QString::fromUtf8("删除"));
        click(2);
        QCOMPARE(document()->schemaList()->count(), 2);
        QCOMPARE(props->schemaName(), QString("second"));
        QCOMPARE(props->fontSize(), 22);
        QVERIFY(closed(chooser));

        // delete the one it follows: it follows the first one left
        ui::framework::OnDeleteSchema::fire(window.get());
        click(1);
        QCOMPARE(document()->schemaList()->count(), 1);
        QCOMPARE(props->schemaName(), QString("first"));
        QCOMPARE(props->fontSize(), 11);
        QCOMPARE(window->schemaButton()->text(), QString("first"));
        QVERIFY(closed(chooser));

        // delete the last: the document keeps its values and name
        ui::framework::OnDeleteSchema::fire(window.get());
        click(0);
        QCOMPARE(document()->schemaList()->count(), 0);
        QCOMPARE(props->schemaName(), QString("first"));
        QCOMPARE(props->fontSize(), 11);
        QVERIFY(closed(chooser));

        // every action was one undo step
        util()->undo();
        QCOMPARE(document()->schemaList()->count(), 1);
    }
};

QTEST_MAIN(TestPanelWiring)
#include "tst_panelwiring.moc"
