// The editor rows: what each kind shows and writes, values from outside that fit no item or
// range, the colour dialog, the action codes, and rebuilds asked for while a row's slot runs.
#include "paneltest.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "docmodel/diagram/doctracking.h"

using namespace paneltest;
using com::vorlen::ui::NdeuiCheckBox;
using com::vorlen::ui::NdeuiColorPushButton;
using com::vorlen::ui::NdeuiEnumComboBox;
using com::vorlen::ui::NdeuiFontComboBox;
using com::vorlen::ui::NdeuiLabel;
using com::vorlen::ui::NdeuiLineEdit;
using com::vorlen::ui::NdeuiPushButton;
using com::vorlen::ui::NdeuiRow;
using com::vorlen::ui::NdeuiSpinBox;

namespace {

// A window whose only row is `make()`, keyed `key`, bound directly in the edited element.
struct OneRow : Hosted<ScriptedWindow> {
    QStringList items;
    OneRow(const QString &key, std::function<NdeuiRow *()> make)
    {
        tree.make = [key, make](NdeuiWindow *root) {
            NdeuiRow *r = make();
            r->labelPlacement = 2;
            r->editorWidth = 100;
            r->editorHeight = 30;
            root->addChild(key, r);
        };
    }
    NdeuiRow *row() const { return qobject_cast<NdeuiRow *>(tree.children.value(0)); }
    template <class T>
    T *editor() const
    {
        return qobject_cast<T *>(row()->widget);
    }
};

NdeuiEnumComboBox *alignmentCombo()
{
    auto *combo = new NdeuiEnumComboBox;
    for (const char *text : {"靠左", "居中", "靠右"})
        combo->addItem(QString::fromUtf8(text));
    return combo;
}

QString colourText(const QColor *c) { return c ? c->name(QColor::HexArgb) : QString("null"); }

} // namespace

class TestNdeuiRows : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setDialogAnswerHook(nullptr); }

    // Two notes with different values: each kind shows the first's, and one edit writes the
    // new value into both through the recorded setter and tells the window once.
    void eachKindShowsTheFirstAndWritesBoth_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << "line edit";
        QTest::newRow("font combo box") << "font combo box";
        QTest::newRow("spin box") << "spin box";
        QTest::newRow("check box") << "check box";
        QTest::newRow("combo box") << "combo box";
    }
    void eachKindShowsTheFirstAndWritesBoth()
    {
        QFETCH(QString, kind);
        Canvas c;
        NoteRef *a = c.noteAt(0, 0, 10, 10);
        NoteRef *b = c.noteAt(0, 0, 10, 10);
        a->setFontName("Sans");
        b->setFontName("Serif");
        a->setFontSize(12);
        b->setFontSize(20);
        a->setFixed(true);
        b->setFixed(false);
        a->setAlignment(2);
        b->setAlignment(0);
        const QMap<QString, QString> keys = {{"line edit", "fontName"}, {"font combo box", "fontName"},
                                             {"spin box", "fontSize"},  {"check box", "fixed"},
                                             {"combo box", "alignment"}};
        OneRow w(keys[kind], [kind]() -> NdeuiRow * {
            if (kind == "line edit")
                return new NdeuiLineEdit;
            if (kind == "font combo box")
                return new NdeuiFontComboBox;
            if (kind == "spin box")
                return new NdeuiSpinBox;
            if (kind == "check box")
                return new NdeuiCheckBox;
            return alignmentCombo();
        });
        w.tree.setElementsProvider(provide({a, b}));
        QVERIFY(w.row()->shown);
        QCOMPARE(w.changes, 0);
        QVERIFY(!c.util.transaction || c.util.transaction->pending.type != com::vorlen::doc::OpUpdate);

        auto values = [&](NoteRef *n) {
            return QStringList({n->fontName(), QString::number(n->fontSize()), QString::number(n->fixed()),
                                QString::number(n->alignment())});
        };
        if (kind == "line edit") {
            QCOMPARE(w.editor<QLineEdit>()->text(), QString("Sans"));
            w.editor<QLineEdit>()->setText("Mono");
            QCOMPARE(values(a), QStringList({"Mono", "12", "1", "2"}));
            QCOMPARE(values(b), QStringList({"Mono", "20", "0", "0"}));
        } else if (kind == "font combo box") {
            auto *fonts = w.editor<QFontComboBox>();
            const QString other = fonts->itemText(fonts->currentIndex() == 0 ? 1 : 0);
            fonts->setCurrentIndex(fonts->findText(other));
            QCOMPARE(a->fontName(), other);
            QCOMPARE(b->fontName(), other);
        } else if (kind == "spin box") {
            QCOMPARE(w.editor<QSpinBox>()->value(), 12);
            w.editor<QSpinBox>()->setValue(15);
            QCOMPARE(values(a), QStringList({"Sans", "15", "1", "2"}));
            QCOMPARE(values(b), QStringList({"Serif", "15", "0", "0"}));
        } else if (kind == "check box") {
            QVERIFY(w.editor<QCheckBox>()->isChecked());
            w.editor<QCheckBox>()->setChecked(false);
            QCOMPARE(values(a), QStringList({"Sans", "12", "0", "2"}));
            QCOMPARE(values(b), QStringList({"Serif", "20", "0", "0"}));
        } else {
            QCOMPARE(w.editor<QComboBox>()->currentIndex(), 2);
            QCOMPARE(w.editor<QComboBox>()->count(), 3);
            w.editor<QComboBox>()->setCurrentIndex(1);
            QCOMPARE(values(a), QStringList({"Sans", "12", "1", "1"}));
            QCOMPARE(values(b), QStringList({"Serif", "20", "0", "1"}));
        }
        QCOMPARE(w.changes, 1);
        QVERIFY(c.util.transaction);
    }

    // A number or a font name typed into its field is written once, when the typing ends:
    // nothing while the letters come, one write of the whole value on Return or when the field
    // loses the keyboard.
    void typedValueIsWrittenWhenTheTypingEnds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("end");
        QTest::newRow("spin box, Return") << "spin box" << "Return";
        QTest::newRow("spin box, focus leaves") << "spin box" << "focus";
        QTest::newRow("font combo box, Return") << "font combo box" << "Return";
        QTest::newRow("font combo box, focus leaves") << "font combo box" << "focus";
    }
    void typedValueIsWrittenWhenTheTypingEnds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, end);
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        note->setFontSize(16);
        note->setFontName("Sans");
        const bool spin = kind == "spin box";
        OneRow w(spin ? "fontSize" : "fontName", [spin]() -> NdeuiRow * {
            if (spin)
                return new NdeuiSpinBox;
            return new NdeuiFontComboBox;
        });
        QLineEdit outside(&w.host);
        w.tree.setElementsProvider(provide({note}));
        w.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.host));
        QWidget *field = spin ? static_cast<QWidget *>(w.editor<QSpinBox>()) : w.editor<QFontComboBox>()->lineEdit();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        const QString typed = spin ? "30" : QFontComboBox().itemText(1);
        QTest::keyClicks(field, typed);
        QCOMPARE(w.changes, 0);
        QCOMPARE(note->fontSize(), 16);
        QCOMPARE(note->fontName(), QString("Sans"));
        if (end == "Return") {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            outside.setFocus();
            QTRY_VERIFY(outside.hasFocus());
        }
        QCOMPARE(w.changes, 1);
        if (spin)
            QCOMPARE(note->fontSize(), 30);
        else
            QCOMPARE(note->fontName(), typed);
    }

    // Only the second element has the property: it is shown and written there alone.
    void onlyTheElementThatHasThePropertyIsEdited()
    {
        FakeClock clock;
        Canvas c;
        ShapeRef *shape = c.shapeAt(0, 0, 10, 10);
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        note->setFontSize(33);
        const QStringList shapeBefore = describeProperties(shape);
        OneRow w("fontSize", [] { return new NdeuiSpinBox; });
        w.tree.setElementsProvider(provide({shape, note}));
        QCOMPARE(w.editor<QSpinBox>()->value(), 33);
        w.editor<QSpinBox>()->setValue(40);
        QCOMPARE(note->fontSize(), 40);
        QCOMPARE(describeProperties(shape), shapeBefore);
        QCOMPARE(w.changes, 1);

        // Nobody has it: the row is hidden.
        clock.advance(3000);
        w.tree.setElementsProvider(provide({shape}));
        QVERIFY(!w.row()->shown);
        QVERIFY(!w.row()->widget->isVisibleTo(&w.host));
    }

    // Values from outside that fit no item or range are shown (no item, clamped) and written
    // back only when the user changes that row.
    void outsideValuesAreShownNotWrittenBack()
    {
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        note->setAlignment(7);
        note->setFontSize(500);
        Hosted<ScriptedWindow> w;
        w.tree.make = [](NdeuiWindow *root) {
            NdeuiEnumComboBox *combo = alignmentCombo();
            root->addChild("alignment", combo);
            auto *spin = new NdeuiSpinBox;
            root->addChild("fontSize", spin);
            auto *fixed = new NdeuiCheckBox;
            root->addChild("fixed", fixed);
        };
        w.tree.setElementsProvider(provide({note}));
        auto *combo = qobject_cast<QComboBox *>(w.tree.children[0]->widget);
        auto *spin = qobject_cast<QSpinBox *>(w.tree.children[1]->widget);
        auto *fixed = qobject_cast<QCheckBox *>(w.tree.children[2]->widget);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(spin->value(), 99); // Qt's default range: the row was given none
        QCOMPARE(note->alignment(), 7);
        QCOMPARE(note->fontSize(), 500);
        QCOMPARE(w.changes, 0);

        fixed->setChecked(true);
        QVERIFY(note->fixed());
        QCOMPARE(note->alignment(), 7);
        QCOMPARE(note->fontSize(), 500);

        // No current item stores what the property holds: nothing changes.
        combo->setCurrentIndex(-1);
        QCOMPARE(note->alignment(), 7);
        combo->setCurrentIndex(2);
        QCOMPARE(note->alignment(), 2);
        spin->setValue(42);
        QCOMPARE(note->fontSize(), 42);
    }

    // The colour dialog: started from the current colour (also put into custom slot 0), with
    // auto-save held while it is open. Cancelled, nothing changes; chosen, every bound
    // element gets a copy, the button shows it and the window hears of it once.
    void chooseColour_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("chosen") << false;
    }
    void chooseColour()
    {
        QFETCH(bool, cancel);
        Canvas c;
        NoteRef *a = c.noteAt(0, 0, 10, 10);
        NoteRef *b = c.noteAt(0, 0, 10, 10);
        a->setTextColor(new QColor(10, 20, 30));
        b->setTextColor(new QColor(200, 100, 0));
        QColor *aBefore = a->textColor();
        QColor *bBefore = b->textColor();
        OneRow w("textColor", [] {
            auto *r = new NdeuiColorPushButton;
            r->actions = {1};
            return r;
        });
        w.tree.setElementsProvider(provide({a, b}));
        auto *row = qobject_cast<NdeuiColorPushButton *>(w.row());
        auto *button = w.editor<QPushButton>();
        QVERIFY(button->isFlat());
        QVERIFY(button->autoFillBackground());
        QCOMPARE(colourText(row->color()), QString("#ff0a141e"));
        QCOMPARE(button->palette().color(QPalette::Button), QColor(10, 20, 30));

        ColourAnswers answers;
        bool heldWhileOpen = false;
        answers.during = [&] { heldWhileOpen = com::vorlen::pinwell::doc::autoSaveCtx()->dialogOpen; };
        answers.answer = cancel ? QVariant() : QVariant(QColor(1, 2, 3, 128));
        button->click();

        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].kind, DialogRequest::Color);
        QCOMPARE(answers.asked[0].title, QString("选择颜色"));
        QCOMPARE(answers.asked[0].value, QString("#ff0a141e"));
        QCOMPARE(QColorDialog::customColor(0), QColor(10, 20, 30));
        QVERIFY(heldWhileOpen);
        QVERIFY(!com::vorlen::pinwell::doc::autoSaveCtx()->dialogOpen);
        if (cancel) {
            QCOMPARE(a->textColor(), aBefore);
            QCOMPARE(b->textColor(), bBefore);
            QCOMPARE(colourText(row->color()), QString("#ff0a141e"));
            QCOMPARE(button->palette().color(QPalette::Button), QColor(10, 20, 30));
            QCOMPARE(w.changes, 0);
            return;
        }
        QCOMPARE(colourText(a->textColor()), QString("#80010203"));
        QCOMPARE(colourText(b->textColor()), QString("#80010203"));
        QVERIFY(a->textColor() != b->textColor());
        QCOMPARE(colourText(row->color()), QString("#80010203"));
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(button->palette().brush(group, QPalette::Button), QBrush(QColor(1, 2, 3, 128)));
        QCOMPARE(w.changes, 1);
    }

    // Codes 2 then 3: the owner of the property reaches the select callback, then the host
    // closes. The push button notifies the window after selecting; the colour button does not,
    // and without code 1 opens no dialog.
    void selectOwnerThenCloseHost_data()
    {
        QTest::addColumn<bool>("colourButton");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("push button") << false << QStringList({"select layer", "changed", "close"});
        QTest::newRow("colour button") << true << QStringList({"select layer", "close"});
    }
    void selectOwnerThenCloseHost()
    {
        QFETCH(bool, colourButton);
        QFETCH(QStringList, expected);
        Canvas c;
        Layer *layer = c.layer(1);
        layer->setDescription("name");
        QStringList log;
        struct CloseSpy : QObject {
            QStringList *log;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close)
                    *log << "close";
                return false;
            }
        } spy;
        spy.log = &log;
        OneRow w(colourButton ? "color" : "description", [colourButton]() -> NdeuiRow * {
            NdeuiRow *r = colourButton ? static_cast<NdeuiRow *>(new NdeuiColorPushButton)
                                       : static_cast<NdeuiRow *>(new NdeuiPushButton);
            r->actions = {2, 3};
            return r;
        });
        w.host.installEventFilter(&spy);
        w.host.show();
        w.tree.changeCallback = [&] { log << "changed"; };
        w.tree.setSelectCallback([&](NewDocumentElement *e) { log << (e == layer ? "select layer" : "select other"); });
        w.tree.binding = layer;
        w.tree.rebuild();
        ColourAnswers answers;
        if (!colourButton)
            QCOMPARE(w.editor<QPushButton>()->text(), QString("name"));
        w.editor<QPushButton>()->click();
        QCOMPARE(log, expected);
        QVERIFY(!w.host.isVisible());
        QVERIFY(answers.asked.isEmpty());
    }

    // A rebuild asked for while a row's slot runs (from a nested event loop of the colour
    // dialog, or from the change callback itself) waits until the slot has returned: the row is
    // not deleted under its own signal, and the tree is rebuilt afterwards.
    void rebuildDuringASlotWaitsForIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("posted refresh in the dialog, cancelled") << "dialog cancelled";
        QTest::newRow("posted refresh in the dialog, chosen") << "dialog chosen";
        QTest::newRow("rebuild from the change callback") << "callback";
    }
    void rebuildDuringASlotWaitsForIt()
    {
        QFETCH(QString, how);
        FakeClock clock;
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        Hosted<ScriptedWindow> w;
        w.tree.make = [](NdeuiWindow *root) {
            auto *colour = new NdeuiColorPushButton;
            colour->actions = {1};
            root->addChild("textColor", colour);
            root->addChild("fontSize", new NdeuiSpinBox);
        };
        w.tree.setElementsProvider(provide({note}));
        QPointer<NdeuiElement> colourRow = w.tree.children[0];
        QPointer<NdeuiElement> spinRow = w.tree.children[1];

        ColourAnswers answers;
        answers.answer = how == "dialog chosen" ? QVariant(QColor(Qt::red)) : QVariant();
        answers.during = [&] {
            // What a nested event loop does: run the refreshes posted meanwhile.
            postToMainWindow([&] { w.tree.rebuild(); });
            QCoreApplication::sendPostedEvents();
        };
        if (how == "callback") {
            w.tree.changeCallback = [&] { w.tree.rebuild(); };
            qobject_cast<QSpinBox *>(spinRow->widget)->setValue(5);
            QCOMPARE(note->fontSize(), 5);
        } else {
            qobject_cast<QPushButton *>(colourRow->widget)->click();
        }
        QVERIFY(colourRow);
        QVERIFY(spinRow);
        QCoreApplication::sendPostedEvents();
        if (how == "dialog cancelled") {
            QVERIFY(!colourRow); // nothing was edited: nothing holds the rebuild back
        } else {
            // The edit holds it for the quiet time, then it runs.
            QVERIFY(colourRow);
            clock.advance(3000);
            QVERIFY(!colourRow);
        }
        QCOMPARE(w.tree.children.size(), 2);
        QCOMPARE(colourText(qobject_cast<NdeuiColorPushButton *>(w.tree.children[0])->color()),
                 colourText(note->textColor()));
    }

    // Texts from the document are plain text: markup shows as written and loads nothing.
    void textsArePlain()
    {
        Canvas c;
        Layer *layer = c.layer(1);
        const QString markup = "<img src=\"/nonexistent/x.png\"><b>层</b>";
        layer->setDescription(markup);
        Hosted<ScriptedWindow> w;
        w.tree.make = [&](NdeuiWindow *root) {
            auto *label = new NdeuiLabel;
            label->label = markup;
            label->labelPlacement = 2;
            root->addChild("description", label);
            root->addChild("description", new NdeuiLineEdit);
        };
        w.tree.binding = layer;
        w.tree.rebuild();
        auto *labelRow = qobject_cast<NdeuiLabel *>(w.tree.children[0]);
        QCOMPARE(labelRow->valueLabel()->text(), markup);
        QCOMPARE(labelRow->valueLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(labelRow->labelWidget->text(), markup);
        QCOMPARE(labelRow->labelWidget->textFormat(), Qt::PlainText);
        QCOMPARE(qobject_cast<QLineEdit *>(w.tree.children[1]->widget)->text(), markup);
    }

    // Label left, above, or hidden: the row's size and where label and editor go. The check box
    // carries its label itself; the push button never shows one.
    void rowGeometry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QString>("expected"); // total; label rect or "hidden"; editor rect
        // Margins 1/2/3/4 (top/left/right/bottom), spacings 5/6, label 70x20, editor 100x30,
        // moved to (1000, 2000).
        QTest::newRow("label left") << "spin" << 2 << "180x35 1002,2001,70x20 1077,2001,100x30";
        QTest::newRow("label above") << "spin" << 3 << "105x61 1002,2001,70x20 1002,2027,100x30";
        QTest::newRow("no label") << "spin" << 1 << "105x35 hidden 1002,2001,100x30";
        QTest::newRow("check box") << "check" << 2 << "180x35 1002,2001,70x20 1077,2001,100x30";
        QTest::newRow("push button") << "push" << 2 << "105x35 hidden 1002,2001,100x30";
    }
    void rowGeometry()
    {
        QFETCH(QString, kind);
        QFETCH(int, placement);
        QFETCH(QString, expected);
        Canvas c;
        Layer *layer = c.layer(1);
        layer->setDescription("d");
        Hosted<ScriptedWindow> w;
        NdeuiRow *r = nullptr;
        w.tree.make = [&](NdeuiWindow *root) {
            root->marginLeft = 1000;
            root->marginTop = 2000;
            if (kind == "check")
                r = new NdeuiCheckBox;
            else if (kind == "push")
                r = new NdeuiPushButton;
            else
                r = new NdeuiSpinBox;
            r->labelPlacement = placement;
            r->label = "标签";
            r->marginTop = 1;
            r->marginLeft = 2;
            r->marginRight = 3;
            r->marginBottom = 4;
            r->spacingH = 5;
            r->spacingV = 6;
            r->editorWidth = 100;
            r->editorHeight = 30;
            root->addChild(kind == "check" ? "visible" : kind == "push" ? "description" : "width", r);
        };
        w.tree.binding = layer;
        w.tree.rebuild();
        w.host.show();
        auto rect = [](const QRect &g) { return QString("%1,%2,%3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()); };
        const QString labelPart = r->labelWidget->isVisible() ? rect(r->labelWidget->geometry()) : QString("hidden");
        QCOMPARE(QString("%1 %2 %3").arg(sizeText(r), labelPart, rect(r->widget->geometry())), expected);
        if (kind == "check") {
            QCOMPARE(qobject_cast<QCheckBox *>(r->widget)->text(), QString("标签"));
            QCOMPARE(r->labelWidget->text(), QString());
        }
        if (kind == "push")
            QCOMPARE(qobject_cast<QPushButton *>(r->widget)->text(), QString("d"));
    }
};

QTEST_MAIN(TestNdeuiRows)
#include "tst_ndeuirows.moc"
